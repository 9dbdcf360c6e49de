// The one place where raised failures become status codes.
#pragma once

#include <string>

namespace webview::detail {

void remember_error(std::string message) noexcept;

// Runs `body` on the engine and turns its outcome into a status code, so nothing is thrown to the
// caller. Success also clears the remembered message, which therefore describes the latest guarded
// call only.
template <typename Body> int guarded(engine* e, Body&& body) noexcept {
    try {
        if (e == nullptr)
            throw exception(status_invalid_argument,
                            "Cannot cast null pointer to webview instance");
        body(*e);
        remember_error({});
        return status_ok;
    } catch (const exception& failure) {
        remember_error(failure.message());
        return failure.code();
    } catch (...) {
        remember_error({});
        return status_unspecified;
    }
}

} // namespace webview::detail
