// One owner type for every kind of OS resource: a value plus the function that
// releases it. Move-only, so a handle is closed exactly once.
#pragma once

#include <type_traits>
#include <utility>

namespace zelkor {

// Traits: `static T invalid()` and `static void close(T)`.
template <typename Traits> class unique_resource {
  public:
    using value_type = decltype(Traits::invalid());

    unique_resource() noexcept = default;
    explicit unique_resource(value_type v) noexcept : value_(v) {}
    unique_resource(unique_resource&& other) noexcept : value_(other.release()) {}
    unique_resource& operator=(unique_resource&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    unique_resource(const unique_resource&) = delete;
    unique_resource& operator=(const unique_resource&) = delete;
    ~unique_resource() { reset(); }

    value_type get() const noexcept { return value_; }
    explicit operator bool() const noexcept { return value_ != Traits::invalid(); }
    value_type release() noexcept { return std::exchange(value_, Traits::invalid()); }
    void reset(value_type v = Traits::invalid()) noexcept {
        value_type old = std::exchange(value_, v);
        if (old != Traits::invalid()) Traits::close(old);
    }

  private:
    value_type value_ = Traits::invalid();
};

} // namespace zelkor
