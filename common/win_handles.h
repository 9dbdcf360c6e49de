// Owners for the Win32 resources used across the launcher, all from
// UniqueResource (COM and OLE initialisation are in com_init.h).
#pragma once

#include <windows.h>

#include "common/unique_resource.h"

namespace zelkor {

struct KernelHandleTraits {
    static HANDLE invalid() noexcept { return nullptr; }
    static void close(HANDLE h) noexcept { CloseHandle(h); }
};
// CreateFileW and friends report failure with INVALID_HANDLE_VALUE instead of null.
struct FileHandleTraits {
    static HANDLE invalid() noexcept { return INVALID_HANDLE_VALUE; }
    static void close(HANDLE h) noexcept { CloseHandle(h); }
};
struct LocalMemoryTraits {
    static HLOCAL invalid() noexcept { return nullptr; }
    static void close(HLOCAL p) noexcept { LocalFree(p); }
};
// GlobalAlloc blocks, for the APIs that take them (memory streams, the clipboard).
struct GlobalMemoryTraits {
    static HGLOBAL invalid() noexcept { return nullptr; }
    static void close(HGLOBAL p) noexcept { GlobalFree(p); }
};
struct IconTraits {
    static HICON invalid() noexcept { return nullptr; }
    static void close(HICON icon) noexcept { DestroyIcon(icon); }
};
struct ModuleTraits {
    static HMODULE invalid() noexcept { return nullptr; }
    static void close(HMODULE module) noexcept { FreeLibrary(module); }
};
struct RegistryKeyTraits {
    static HKEY invalid() noexcept { return nullptr; }
    static void close(HKEY key) noexcept { RegCloseKey(key); }
};
struct WindowTraits {
    static HWND invalid() noexcept { return nullptr; }
    static void close(HWND window) noexcept { DestroyWindow(window); }
};
// Pens, brushes, fonts, bitmaps and regions.
struct GdiObjectTraits {
    static HGDIOBJ invalid() noexcept { return nullptr; }
    static void close(HGDIOBJ object) noexcept { DeleteObject(object); }
};

// A registered window class: unregistering needs the module it belongs to.
struct WindowClass {
    ATOM atom = 0;
    HINSTANCE instance = nullptr;
    bool operator==(const WindowClass&) const = default;
};
struct WindowClassTraits {
    static WindowClass invalid() noexcept { return {}; }
    static void close(WindowClass c) noexcept { UnregisterClassW(MAKEINTATOM(c.atom), c.instance); }
};

// A DC from GetDC, released to the window it came from.
struct WindowDc {
    HWND window = nullptr;
    HDC dc = nullptr;
    bool operator==(const WindowDc&) const = default;
};
struct WindowDcTraits {
    static WindowDc invalid() noexcept { return {}; }
    static void close(WindowDc d) noexcept { ReleaseDC(d.window, d.dc); }
};

// A DC from CreateCompatibleDC.
struct MemoryDcTraits {
    static HDC invalid() noexcept { return nullptr; }
    static void close(HDC dc) noexcept { DeleteDC(dc); }
};

using UniqueHandle = UniqueResource<KernelHandleTraits>;
using UniqueFile = UniqueResource<FileHandleTraits>;
using UniqueLocal = UniqueResource<LocalMemoryTraits>;
using UniqueGlobal = UniqueResource<GlobalMemoryTraits>;
using UniqueIcon = UniqueResource<IconTraits>;
using UniqueModule = UniqueResource<ModuleTraits>;
using UniqueRegKey = UniqueResource<RegistryKeyTraits>;
using UniqueWindow = UniqueResource<WindowTraits>;
using UniqueGdiObject = UniqueResource<GdiObjectTraits>;
using UniqueWindowClass = UniqueResource<WindowClassTraits>;
using UniqueWindowDc = UniqueResource<WindowDcTraits>;
using UniqueMemoryDc = UniqueResource<MemoryDcTraits>;

static_assert(!std::is_copy_constructible_v<UniqueHandle>);
static_assert(!std::is_copy_assignable_v<UniqueFile>);
static_assert(!std::is_copy_constructible_v<UniqueLocal>);
static_assert(!std::is_copy_constructible_v<UniqueIcon>);
static_assert(!std::is_copy_constructible_v<UniqueModule>);
static_assert(!std::is_copy_constructible_v<UniqueRegKey>);
static_assert(!std::is_copy_constructible_v<UniqueWindow>);
static_assert(!std::is_copy_constructible_v<UniqueGdiObject>);
static_assert(!std::is_copy_constructible_v<UniqueWindowClass>);
static_assert(!std::is_copy_constructible_v<UniqueWindowDc>);

// An object selected into a DC for a scope; the DC's previous one goes back, so a
// bitmap can be used once its DC is gone.
class SelectedObject {
  public:
    SelectedObject(HDC dc, HGDIOBJ object) noexcept : dc_(dc), old_(SelectObject(dc, object)) {}
    SelectedObject(const SelectedObject&) = delete;
    SelectedObject& operator=(const SelectedObject&) = delete;
    ~SelectedObject() {
        if (old_) SelectObject(dc_, old_);
    }
    explicit operator bool() const noexcept { return old_ != nullptr; }

  private:
    HDC dc_;
    HGDIOBJ old_;
};

// A GlobalLock held for a scope; whoever owns the block keeps owning it. A
// null block gives no data.
class LockedGlobal {
  public:
    explicit LockedGlobal(HGLOBAL block) noexcept
        : block_(block), data_(block ? GlobalLock(block) : nullptr) {}
    LockedGlobal(const LockedGlobal&) = delete;
    LockedGlobal& operator=(const LockedGlobal&) = delete;
    ~LockedGlobal() {
        if (data_) GlobalUnlock(block_);
    }
    void* data() const noexcept { return data_; }
    // The block's size, which may exceed what was written into it.
    SIZE_T size() const noexcept { return data_ ? GlobalSize(block_) : 0; }

  private:
    HGLOBAL block_;
    void* data_;
};

// Opens a key; empty when it cannot be opened.
inline UniqueRegKey open_registry_key(HKEY root, const wchar_t* path, REGSAM access) noexcept {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path, 0, access, &key) != ERROR_SUCCESS) return {};
    return UniqueRegKey(key);
}

// Registers the class; empty when registration failed (for instance because
// the class exists already).
inline UniqueWindowClass register_window_class(const WNDCLASSEXW& wc) noexcept {
    const ATOM atom = RegisterClassExW(&wc);
    if (atom == 0) return {};
    return UniqueWindowClass(WindowClass{atom, wc.hInstance});
}

// The format of a 32-bit top-down DIB of the size: rows run from the top, each
// pixel one BGRA word.
inline BITMAPINFO top_down_argb_format(int width, int height) noexcept {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

} // namespace zelkor
