// Status codes and the exception that carries them inside the engine host.
// Every entry point turns a raised failure into its code, so none of these
// ever leaves the engine.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

namespace webview {

enum status : std::int32_t {
    status_ok = 0,
    status_duplicate = 1,
    status_unspecified = -1,
    status_invalid_argument = -2,
    status_invalid_state = -3,
    status_canceled = -4,
    status_missing_dependency = -5,
};

class exception : public std::exception {
  public:
    exception(std::int32_t code, std::string message, std::exception_ptr cause = nullptr)
        : code_(code), message_(std::move(message)), cause_(std::move(cause)) {}
    explicit exception(std::int32_t code) : exception(code, std::string()) {}

    std::int32_t code() const noexcept { return code_; }
    const std::string& message() const noexcept { return message_; }
    std::exception_ptr cause() const noexcept { return cause_; }
    const char* what() const noexcept override { return message_.c_str(); }

  private:
    std::int32_t code_;
    std::string message_;
    std::exception_ptr cause_;
};

namespace detail {

// Reading a result that holds neither a value nor an error.
class bad_access : public std::exception {
  public:
    const char* what() const noexcept override { return "bad access"; }
};

// A value or the failure that took its place.
template <typename T> class result {
  public:
    result() = default;
    result(T value) : state_(state::value), value_(std::move(value)) {}
    result(exception error) : state_(state::error), error_(std::move(error)) {}

    bool has_value() const noexcept { return state_ == state::value; }
    bool has_error() const noexcept { return state_ == state::error; }
    const T& value() const {
        if (has_value()) return value_;
        if (has_error()) throw error_;
        throw bad_access();
    }
    const exception& error() const {
        if (!has_error()) throw bad_access();
        return error_;
    }

  private:
    enum class state { empty, value, error };
    state state_ = state::empty;
    T value_{};
    exception error_{status_ok};
};

} // namespace detail
} // namespace webview
