// The keys type_keys sends, as the system's low-level keyboard hook sees
// them: which carry the extended-key flag, without which a page reads the
// arrows, Home, End, Page Up/Down, Insert and Delete as numeric-keypad keys.
// The hook swallows what it sees, so nothing reaches a window.
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "menus/kit/key_names.h"

namespace {

using namespace std::chrono_literals;
namespace menus = zelkor::menus;

struct SeenKey {
    DWORD vk = 0;
    bool up = false;
    bool extended = false;
};

std::mutex seen_lock;
std::condition_variable seen_changed;
std::vector<SeenKey> seen;

LRESULT CALLBACK record_key(int code, WPARAM wparam, LPARAM lparam) {
    if (code == HC_ACTION) {
        const auto* key = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lparam);
        {
            const std::lock_guard<std::mutex> hold(seen_lock);
            seen.push_back({key->vkCode, wparam == WM_KEYUP || wparam == WM_SYSKEYUP,
                            (key->flags & LLKHF_EXTENDED) != 0});
        }
        seen_changed.notify_all();
        return 1;
    }
    return CallNextHookEx(nullptr, code, wparam, lparam);
}

// A thread of its own holds the hook: the system calls it through that
// thread's message loop while the test thread is in SendInput.
class KeyboardHook {
  public:
    KeyboardHook() {
        std::promise<bool> installed;
        auto ready = installed.get_future();
        thread_ = std::thread([this, &installed] {
            MSG msg;
            PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE); // the thread's queue
            thread_id_ = GetCurrentThreadId();
            HHOOK hook =
                SetWindowsHookExW(WH_KEYBOARD_LL, record_key, GetModuleHandleW(nullptr), 0);
            installed.set_value(hook != nullptr);
            while (hook && GetMessageW(&msg, nullptr, 0, 0) > 0) {
            }
            if (hook) UnhookWindowsHookEx(hook);
        });
        ok_ = ready.get();
    }
    ~KeyboardHook() {
        PostThreadMessageW(thread_id_, WM_QUIT, 0, 0);
        thread_.join();
    }
    KeyboardHook(const KeyboardHook&) = delete;
    KeyboardHook& operator=(const KeyboardHook&) = delete;
    bool ok() const { return ok_; }

  private:
    std::thread thread_;
    DWORD thread_id_ = 0;
    bool ok_ = false;
};

// "37 down x" for an extended key, "17 up" for a plain one.
std::string describe(const SeenKey& key) {
    return std::to_string(key.vk) + (key.up ? " up" : " down") + (key.extended ? " x" : "");
}

TEST(TypeKeys, ExtendedKeysCarryTheExtendedFlag) {
    KeyboardHook hook;
    ASSERT_TRUE(hook.ok()) << "no low-level keyboard hook";
    const struct {
        const char* combination;
        std::vector<std::string> keys;
    } cases[] = {
        {"left", {"37 down x", "37 up x"}},
        {"right", {"39 down x", "39 up x"}},
        {"up", {"38 down x", "38 up x"}},
        {"down", {"40 down x", "40 up x"}},
        {"home", {"36 down x", "36 up x"}},
        {"end", {"35 down x", "35 up x"}},
        {"pageup", {"33 down x", "33 up x"}},
        {"pagedown", {"34 down x", "34 up x"}},
        {"forwarddelete", {"46 down x", "46 up x"}},
        {"ctrl+shift+end", {"17 down", "16 down", "35 down x", "35 up x", "16 up", "17 up"}},
        {"win+d", {"91 down x", "68 down", "68 up", "91 up x"}},
        {"alt+f4", {"18 down", "115 down", "115 up", "18 up"}},
        {"backspace", {"8 down", "8 up"}},
        {"a", {"65 down", "65 up"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.combination);
        {
            const std::lock_guard<std::mutex> hold(seen_lock);
            seen.clear();
        }
        const auto keys = menus::combination_to_keys(c.combination);
        ASSERT_TRUE(keys);
        ASSERT_TRUE(menus::type_keys(*keys));
        std::unique_lock<std::mutex> hold(seen_lock);
        ASSERT_TRUE(seen_changed.wait_for(hold, 10s, [&] { return seen.size() >= c.keys.size(); }))
            << seen.size() << " keys seen";
        std::vector<std::string> got;
        for (const SeenKey& key : seen)
            got.push_back(describe(key));
        EXPECT_EQ(got, c.keys);
    }
}

} // namespace
