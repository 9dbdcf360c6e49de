// One owner type for every kind of OS resource: a value plus the function that
// releases it. Move-only, so a resource is released exactly once.
#pragma once

#include <type_traits>
#include <utility>

namespace zelkor {

// Traits: `static T invalid()` and `static void close(T)`. T needs only == and
// copying, so a resource named by two values (a window class and its module)
// is a small struct.
template <typename Traits> class UniqueResource {
  public:
    using value_type = decltype(Traits::invalid());

    UniqueResource() noexcept = default;
    explicit UniqueResource(value_type v) noexcept : value_(v) {}
    UniqueResource(UniqueResource&& other) noexcept : value_(other.release()) {}
    UniqueResource& operator=(UniqueResource&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    UniqueResource(const UniqueResource&) = delete;
    UniqueResource& operator=(const UniqueResource&) = delete;
    ~UniqueResource() { reset(); }

    value_type get() const noexcept { return value_; }
    explicit operator bool() const noexcept { return !(value_ == Traits::invalid()); }
    // Gives up ownership without releasing.
    value_type release() noexcept { return std::exchange(value_, Traits::invalid()); }
    void reset(value_type v = Traits::invalid()) noexcept {
        value_type old = std::exchange(value_, v);
        if (!(old == Traits::invalid())) Traits::close(old);
    }

  private:
    value_type value_ = Traits::invalid();
};

} // namespace zelkor
