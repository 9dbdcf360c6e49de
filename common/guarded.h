// The boundary of every entry point from the OS (a COM callback's Invoke, a
// window procedure's handling, a thread body, a subscriber): whatever the body
// throws is logged where the guard stands and goes no further.
#pragma once

#include <source_location>
#include <string_view>

#include "common/diagnostics.h"

namespace zelkor {

// True when the body ran to its end.
template <class Body>
bool guarded(std::string_view what, Body&& body,
             std::source_location where = std::source_location::current()) noexcept {
    try {
        body();
        return true;
    } catch (...) {
        log_exception(what, where);
        return false;
    }
}

} // namespace zelkor
