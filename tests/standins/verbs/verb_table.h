// The verbs of injected webview lines ("w<N> <verb> ..."). Each feature's file
// in this folder registers the verbs it answers with a static VerbRegistration,
// so a new event adds a file here and touches no shared dispatch.
#pragma once

#include "com_support.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace standin {

class WebviewImpl;

using Fields = std::vector<std::optional<std::string>>;

// Runs on the webview's own thread with the whole line (field 1 is the verb);
// the webview is open and kept alive for the call.
using VerbHandler = void (*)(WebviewImpl& webview, const Fields& line);

// Browser-mode verbs come from the browser host and mean nothing without a page:
// on a webview without one they are unknown.
enum class VerbNeeds { nothing, page };

struct Verb {
    VerbHandler handle = nullptr;
    VerbNeeds needs = VerbNeeds::nothing;
};

// Adds `verb` to the table when the DLL is loaded. A verb registered twice
// stops the load: two features would otherwise answer one line.
class VerbRegistration {
  public:
    VerbRegistration(std::string_view verb, VerbHandler handle,
                     VerbNeeds needs = VerbNeeds::nothing);
};

// The registered verb, or nothing.
const Verb* find_verb(const std::string& verb);

// Field readers for the handlers: an absent or missing field gives the fallback.
inline std::optional<std::string> field_at(const Fields& line, std::size_t i) {
    return i < line.size() ? line[i] : std::nullopt;
}
std::wstring text_at(const Fields& line, std::size_t i);
// strtoll with base 0, so "0x.." works too.
std::optional<long long> number_at(const Fields& line, std::size_t i);

} // namespace standin
