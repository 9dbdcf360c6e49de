// COM plumbing for every area: a reference-holding pointer and one template
// for callback objects, so no class writes out its own reference count.
#pragma once

#include <windows.h>
#include <unknwn.h>

#include <atomic>
#include <type_traits>
#include <utility>

namespace zelkor {

template <typename T> class com_ptr {
  public:
    com_ptr() noexcept = default;
    com_ptr(std::nullptr_t) noexcept {}
    // Adopts a reference the caller already owns.
    static com_ptr adopt(T* p) noexcept {
        com_ptr result;
        result.p_ = p;
        return result;
    }
    // Takes a reference of its own.
    static com_ptr share(T* p) noexcept {
        if (p) p->AddRef();
        return adopt(p);
    }
    com_ptr(const com_ptr& other) noexcept : p_(other.p_) {
        if (p_) p_->AddRef();
    }
    com_ptr(com_ptr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    com_ptr& operator=(com_ptr other) noexcept {
        std::swap(p_, other.p_);
        return *this;
    }
    ~com_ptr() { reset(); }

    void reset() noexcept {
        if (T* old = std::exchange(p_, nullptr)) old->Release();
    }
    T* get() const noexcept { return p_; }
    T* operator->() const noexcept { return p_; }
    explicit operator bool() const noexcept { return p_ != nullptr; }
    // For out parameters: releases what is held and hands out the slot.
    T** put() noexcept {
        reset();
        return &p_;
    }

    // Null when the interface is not there.
    template <typename U> com_ptr<U> query(REFIID iid) const noexcept {
        com_ptr<U> result;
        query(iid, result);
        return result;
    }
    // The same with the QueryInterface result, for callers that check it.
    template <typename U> HRESULT query(REFIID iid, com_ptr<U>& out) const noexcept {
        if (!p_) {
            out.reset();
            return E_POINTER;
        }
        return p_->QueryInterface(iid, reinterpret_cast<void**>(out.put()));
    }

  private:
    T* p_ = nullptr;
};

// IUnknown for objects that implement one or more COM interfaces; each
// interface named answers QueryInterface along with IUnknown.
template <typename Derived, typename... Interfaces> class com_object : public Interfaces... {
    static_assert(sizeof...(Interfaces) > 0);

  public:
    com_object() = default;
    com_object(const com_object&) = delete;
    com_object& operator=(const com_object&) = delete;

    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --refs_;
        if (left == 0) delete static_cast<Derived*>(this);
        return left;
    }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (out == nullptr) return E_POINTER;
        *out = nullptr;
        if (IsEqualIID(iid, IID_IUnknown)) {
            *out = static_cast<IUnknown*>(first(static_cast<Derived*>(this)));
        } else {
            (void)(... || match<Interfaces>(iid, out));
        }
        if (*out == nullptr) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }

  protected:
    virtual ~com_object() = default;

  private:
    template <typename I> bool match(REFIID iid, void** out) {
        if (!IsEqualIID(iid, __uuidof(I))) return false;
        *out = static_cast<I*>(static_cast<Derived*>(this));
        return true;
    }
    template <typename First, typename... Rest> struct FirstOf { using type = First; };
    static typename FirstOf<Interfaces...>::type* first(Derived* self) { return self; }

    std::atomic<ULONG> refs_{1};
};

// A new object holding one reference for the caller.
template <typename T, typename... Args> com_ptr<T> make_com(Args&&... args) {
    return com_ptr<T>::adopt(new T(std::forward<Args>(args)...));
}

} // namespace zelkor
