// A real top-level window for platform tests in this process, of a class
// registered once by name, destroyed with its owner. Given a record id it also
// stands in the window registry while it lives, as a window the launcher opened
// would, and may announce itself on the areas' window seams.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <mutex>
#include <set>
#include <string>
#include <type_traits>
#include <utility>

#include "tests/support/installed_areas.h"
#include "windows/window_state.h"

namespace test_support {

struct WindowSpec {
    const wchar_t* class_name;
    WNDPROC procedure = DefWindowProcW;
    const wchar_t* caption = L"test";
    DWORD style = WS_OVERLAPPEDWINDOW;
    int left = 100, top = 100, width = 400, height = 300;
};

// Registers the class the first time its name is asked for; true once it is.
inline bool register_window_class(const wchar_t* name, WNDPROC procedure) {
    static std::mutex lock;
    static std::set<std::wstring> registered;
    std::lock_guard hold(lock);
    if (registered.contains(name)) return true;
    WNDCLASSW wc{};
    wc.lpfnWndProc = procedure;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = name;
    if (RegisterClassW(&wc) == 0) return false;
    registered.insert(name);
    return true;
}

enum class Seams { quiet, announced };

struct TestWindow {
    HWND window = nullptr;
    std::string id;

    explicit TestWindow(const WindowSpec& spec) {
        // The launcher's procedures serve the areas, which start-up installs first.
        installed_areas();
        EXPECT_TRUE(register_window_class(spec.class_name, spec.procedure))
            << "class not registered: " << GetLastError();
        window = CreateWindowExW(0, spec.class_name, spec.caption, spec.style, spec.left, spec.top,
                                 spec.width, spec.height, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
        EXPECT_NE(window, nullptr) << "window not created: " << GetLastError();
    }
    TestWindow(const WindowSpec& spec, std::string record_id, Seams seams = Seams::quiet)
        : TestWindow(spec) {
        keep_record(std::move(record_id), seams);
    }
    ~TestWindow() {
        if (!id.empty()) {
            if (seams_ == Seams::announced) installed_areas().seams.window_destroyed(id, window);
            // No WINCLOSED for a test window: its record just goes.
            zelkor::windows::registry().extract(id);
        }
        DestroyWindow(window);
    }
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    // Gives the window a record under `record_id` until it is destroyed.
    void keep_record(std::string record_id, Seams seams = Seams::quiet) {
        id = std::move(record_id);
        seams_ = seams;
        zelkor::windows::Record record;
        record.window = window;
        EXPECT_TRUE(zelkor::windows::registry().insert(id, std::move(record))) << id;
        if (seams_ == Seams::announced) installed_areas().seams.window_created(id, window);
    }
    zelkor::windows::Record& record() const { return *zelkor::windows::registry().find(id); }

    SIZE client() const {
        RECT r{};
        GetClientRect(window, &r);
        return {r.right - r.left, r.bottom - r.top};
    }
    RECT rect() const {
        RECT r{};
        GetWindowRect(window, &r);
        return r;
    }

  private:
    Seams seams_ = Seams::quiet;
};

static_assert(!std::is_copy_constructible_v<TestWindow>);

// A hidden owner window that lives as long as the process, as the launcher's
// owner window does; one per class name.
inline HWND process_owner_window(const wchar_t* class_name, const wchar_t* caption) {
    return (new TestWindow({.class_name = class_name,
                            .caption = caption,
                            .style = 0,
                            .left = 0,
                            .top = 0,
                            .width = 0,
                            .height = 0}))
        ->window;
}

} // namespace test_support
