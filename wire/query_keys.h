// The GET keys: which key asks what, in matching order, declared once in
// query_keys.def, and the answer slots the owning areas fill by key kind while
// they install (the windows area answers for windows and screens, the
// clipboard for the clipboard, and so on). The GET handler only finds the key
// and calls its answer. Plain code; matching and answers run on the UI thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace zelkor::wire {

// One kind per key, in matching order; `unknown` for a query no key fits.
enum class QueryKind : std::uint8_t {
#define ZELKOR_QUERY_KEY(kind, key) kind,
#include "wire/query_keys.def"
#undef ZELKOR_QUERY_KEY
    unknown,
};
inline constexpr std::size_t kQueryKindCount = static_cast<std::size_t>(QueryKind::unknown);

struct QueryKey {
    QueryKind kind;
    std::string_view text;
    bool prefix; // the key takes what follows its text as the argument
};

// The matching order.
std::span<const QueryKey> query_keys();

struct Query {
    QueryKind kind = QueryKind::unknown;
    std::string_view argument; // what follows a prefix key ("win:", "item@", ...)
};

// The first key of the table the text matches; `unknown` when none does.
Query query_of(std::string_view key);

// The answer of one key: the JSON text for the query's argument ("null" when
// what it asks about cannot be told). It may throw; GET then answers "null".
using QueryAnswer = std::function<std::string(std::string_view argument)>;

void set_query_answer(QueryKind kind, QueryAnswer answer);
// An empty function for `unknown` and for a key no area answers.
const QueryAnswer& query_answer_of(QueryKind kind);

} // namespace zelkor::wire
