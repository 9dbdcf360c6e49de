// The table behind VerbRegistration and find_verb. Registrations run while the
// DLL's static objects are built, on the loading thread, before any webview can
// look a verb up, so the table needs no lock.
#include "verbs/verb_table.h"

#include <cstdio>
#include <cstdlib>
#include <map>

namespace standin {
namespace {

std::map<std::string, Verb, std::less<>>& table() {
    static std::map<std::string, Verb, std::less<>> verbs;
    return verbs;
}

} // namespace

VerbRegistration::VerbRegistration(std::string_view verb, VerbHandler handle, VerbNeeds needs) {
    if (!table().try_emplace(std::string(verb), Verb{handle, needs}).second) {
        std::fprintf(stderr, "standin: the verb \"%.*s\" is registered twice\n",
                     static_cast<int>(verb.size()), verb.data());
        std::abort();
    }
}

const Verb* find_verb(const std::string& verb) {
    const auto found = table().find(verb);
    return found == table().end() ? nullptr : &found->second;
}

std::wstring text_at(const Fields& line, std::size_t i) {
    return i < line.size() && line[i] ? to_utf16(*line[i]) : std::wstring();
}

std::optional<long long> number_at(const Fields& line, std::size_t i) {
    const auto text = field_at(line, i);
    if (!text) return std::nullopt;
    return std::strtoll(text->c_str(), nullptr, 0);
}

} // namespace standin
