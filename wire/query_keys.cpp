#include "wire/query_keys.h"

#include <array>
#include <iterator>
#include <utility>

namespace zelkor::wire {
namespace {

struct KeyPattern {
    std::string_view text;
    bool prefix;
};
constexpr KeyPattern exact(std::string_view text) {
    return {text, false};
}
constexpr KeyPattern prefix(std::string_view text) {
    return {text, true};
}
constexpr QueryKey row(QueryKind kind, KeyPattern pattern) {
    return {kind, pattern.text, pattern.prefix};
}

// Matching order: the first row that fits wins.
constexpr QueryKey kKeys[] = {
#define ZELKOR_QUERY_KEY(kind, key) row(QueryKind::kind, key),
#include "wire/query_keys.def"
#undef ZELKOR_QUERY_KEY
};
static_assert(std::size(kKeys) == kQueryKindCount);

std::array<QueryAnswer, kQueryKindCount> g_answer_slots{};

} // namespace

std::span<const QueryKey> query_keys() {
    return kKeys;
}

Query query_of(std::string_view key) {
    for (const QueryKey& row : kKeys) {
        if (row.prefix ? key.starts_with(row.text) : key == row.text)
            return {row.kind, key.substr(row.text.size())};
    }
    return {};
}

void set_query_answer(QueryKind kind, QueryAnswer answer) {
    if (kind != QueryKind::unknown)
        g_answer_slots[static_cast<std::size_t>(kind)] = std::move(answer);
}

const QueryAnswer& query_answer_of(QueryKind kind) {
    static const QueryAnswer none;
    if (kind == QueryKind::unknown) return none;
    return g_answer_slots[static_cast<std::size_t>(kind)];
}

} // namespace zelkor::wire
