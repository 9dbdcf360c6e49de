// One owner for a COM event registration: the source, the token its add_
// method returned and the remove_ method that undoes it. The handler is
// removed when the owner goes away, so no token is ever discarded and no
// source keeps calling a feature that is gone.
#pragma once

#include <windows.h>

#include <source_location>
#include <string_view>
#include <type_traits>
#include <utility>

#include "common/com_ptr.h"
#include "common/diagnostics.h"

namespace zelkor {

template <typename Source, typename Token> class EventSubscription {
  public:
    using Remover = HRESULT (STDMETHODCALLTYPE Source::*)(Token);

    EventSubscription() noexcept = default;
    EventSubscription(com_ptr<Source> source, Token token, Remover remove) noexcept
        : source_(std::move(source)), token_(token), remove_(remove) {}
    EventSubscription(EventSubscription&& other) noexcept
        : source_(std::move(other.source_)), token_(other.token_), remove_(other.remove_) {}
    EventSubscription& operator=(EventSubscription&& other) noexcept {
        if (this != &other) {
            reset();
            source_ = std::move(other.source_);
            token_ = other.token_;
            remove_ = other.remove_;
        }
        return *this;
    }
    EventSubscription(const EventSubscription&) = delete;
    EventSubscription& operator=(const EventSubscription&) = delete;
    ~EventSubscription() { reset(); }

    explicit operator bool() const noexcept { return static_cast<bool>(source_); }
    Token token() const noexcept { return token_; }

    // Removes the handler now.
    void reset() noexcept {
        if (auto source = std::exchange(source_, nullptr))
            check_hr((source.get()->*remove_)(token_), "removing an event handler");
    }
    // Forgets the registration without removing it (the source is known to be gone).
    void release() noexcept { source_.reset(); }

  private:
    com_ptr<Source> source_;
    Token token_{};
    Remover remove_ = nullptr;
};

// Adds `handler` through `add` and owns the registration; a failed add is
// logged as `what` and gives an empty subscription.
template <typename Source, typename Handler, typename Token, typename Object>
EventSubscription<Source, Token>
subscribe(Object* source, HRESULT (STDMETHODCALLTYPE Source::*add)(Handler*, Token*),
          HRESULT (STDMETHODCALLTYPE Source::*remove)(Token),
          std::type_identity_t<Handler>* handler, std::string_view what,
          std::source_location where = std::source_location::current()) {
    static_assert(std::is_base_of_v<Source, Object>);
    if (source == nullptr) return {};
    Token token{};
    if (!check_hr((source->*add)(handler, &token), what, where)) return {};
    return {com_ptr<Source>::share(source), token, remove};
}

static_assert(!std::is_copy_constructible_v<EventSubscription<IUnknown, int>>);
static_assert(!std::is_copy_assignable_v<EventSubscription<IUnknown, int>>);

} // namespace zelkor
