#include "launcher/normal_mode.h"

#include <windows.h>
#include <ole2.h>

#include <thread>

#include "wire/diagnostics.h"
#include "wire/dispatcher.h"
#include "wire/pipe_transport.h"

namespace zelkor::launcher {
namespace {

constexpr int kExitNoWindowStation = 3;

bool has_invisible_window_station() {
    HWINSTA station = GetProcessWindowStation();
    if (!station) return false;
    USEROBJECTFLAGS flags{};
    if (!GetUserObjectInformationW(station, UOI_FLAGS, &flags, sizeof flags, nullptr))
        return false;
    return (flags.dwFlags & WSF_VISIBLE) == 0;
}

void make_temp_folder_current() {
    wchar_t path[260];
    const DWORD n = GetTempPathW(260, path);
    if (n > 0 && n < 260) SetCurrentDirectoryW(path);
}

void reader_thread_body() noexcept {
    try {
        wire::run_reader_loop([](std::string_view line) { wire::dispatch_line(line); },
                              [] { wire::post_quit(); });
    } catch (...) {
        wire::post_quit();
    }
}

int run_message_loop() {
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (msg.hwnd == nullptr && wire::run_posted(msg.message, msg.wParam, msg.lParam)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    wire::begin_shutdown();
    return 0;
}

} // namespace

int run_normal_mode(const normal_operands& operands) {
    OleInitialize(nullptr);
    make_temp_folder_current();
    if (has_invisible_window_station()) {
        wire::write_stderr(
            "zelkor: cannot create the webview window: this process has no visible window station "
            "(service/CI/sandbox session?).\nzelkor: the app code is likely fine; run from an "
            "interactive desktop session.\n");
        return kExitNoWindowStation;
    }
    if (!wire::connect_wire(operands.pipe_name)) return 1;
    wire::send_hello();

    wire::bind_ui_thread();
    std::thread reader(reader_thread_body);
    reader.detach(); // blocked in a pipe read until the process exits
    return run_message_loop();
}

} // namespace zelkor::launcher
