// Small COM helpers of the stand-in runtime: a reference-counted base for its
// objects, a smart pointer, event subscription lists and string conversions.
#pragma once

#include "native/include/webview/detail/backends/webview2_abi.h"

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace standin {

template <typename T> class com_ptr {
  public:
    com_ptr() = default;
    com_ptr(T* p) : p_(p) {
        if (p_) p_->AddRef();
    }
    com_ptr(const com_ptr& o) : com_ptr(o.p_) {}
    com_ptr(com_ptr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    com_ptr& operator=(com_ptr o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }
    ~com_ptr() {
        if (p_) p_->Release();
    }
    // Takes over a reference the caller already holds.
    static com_ptr adopt(T* p) {
        com_ptr r;
        r.p_ = p;
        return r;
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    // Hands the reference to an out parameter.
    T* detach() { return std::exchange(p_, nullptr); }

  private:
    T* p_ = nullptr;
};

template <typename T, typename... Args> com_ptr<T> make_com(Args&&... args) {
    return com_ptr<T>::adopt(new T(std::forward<Args>(args)...));
}

// Base of every stand-in object: one interface chain `Primary`, whose versioned
// IIDs are listed by the concrete class; reference counting is atomic because
// the control thread holds references too.
template <typename Primary> class com_object : public Primary {
  public:
    com_object(std::initializer_list<const IID*> iids) : iids_(iids) {}
    virtual ~com_object() = default;
    com_object(const com_object&) = delete;
    com_object& operator=(const com_object&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (IsEqualIID(iid, IID_IUnknown) || answers(iid)) {
            *out = static_cast<Primary*>(this);
            AddRef();
            return S_OK;
        }
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }

  protected:
    virtual bool answers(REFIID iid) {
        for (const IID* known : iids_)
            if (IsEqualIID(iid, *known)) return true;
        return false;
    }

  private:
    std::atomic<ULONG> refs_{1};
    std::vector<const IID*> iids_;
};

// Event subscriptions of one object, by event name, in registration order. Handlers
// are kept as IUnknown and cast back to the interface they were added as.
class EventTable {
  public:
    HRESULT add(const std::string& event, IUnknown* handler, EventRegistrationToken* token) {
        if (!handler || !token) return E_INVALIDARG;
        token->value = ++last_token_;
        entries_.push_back({event, token->value, com_ptr<IUnknown>(handler)});
        return S_OK;
    }
    bool remove(const std::string& event, EventRegistrationToken token) {
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (it->event == event && it->token == token.value) {
                entries_.erase(it);
                return true;
            }
        }
        return false;
    }
    // A copy, so a handler may unsubscribe while being called.
    template <typename Handler>
    std::vector<com_ptr<Handler>> handlers(const std::string& event) const {
        std::vector<com_ptr<Handler>> out;
        for (const auto& e : entries_)
            if (e.event == event) out.emplace_back(static_cast<Handler*>(e.handler.get()));
        return out;
    }
    void clear() { entries_.clear(); }

  private:
    struct Entry {
        std::string event;
        INT64 token;
        com_ptr<IUnknown> handler;
    };
    INT64 last_token_ = 0;
    std::vector<Entry> entries_;
};

// The interface name of a known IID, or the IID's text.
std::string iid_field(REFIID iid);

std::string to_utf8(const wchar_t* text);
std::string to_utf8(const std::wstring& text);
std::wstring to_utf16(const std::string& text);
// Null for a null text; otherwise a CoTaskMemAlloc copy the caller frees.
HRESULT co_task_copy(const std::wstring& text, LPWSTR* out);
std::optional<std::string> optional_utf8(const wchar_t* text);

} // namespace standin
