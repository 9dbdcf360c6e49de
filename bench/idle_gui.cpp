// The memory benchmark's baseline: an idle GUI program. It connects to the
// pipe named on its command line, runs a message loop, answers every request
// line "KEYWORD id ..." with "GOT id {}" (so the harness knows it is up and
// idle) and exits when the pipe ends.
//   idle_gui.exe PIPE            message loop only
//   idle_gui.exe PIPE --window   plus one hidden tool window, as a host window is
//   idle_gui.exe --exit          exits at once with code 7 (the run benchmark's GUI child)
#include <windows.h>

#include <string>
#include <thread>

namespace {

void echo_lines(HANDLE pipe, DWORD ui_thread) {
    std::string pending;
    char buf[4096];
    DWORD n = 0;
    while (ReadFile(pipe, buf, sizeof buf, &n, nullptr) && n > 0) {
        pending.append(buf, n);
        std::string replies;
        size_t lf;
        while ((lf = pending.find('\n')) != std::string::npos) {
            const size_t id = pending.find(' ') + 1;
            const size_t id_end = pending.find(' ', id);
            if (id > 0 && id < lf && id_end < lf)
                replies += "GOT " + pending.substr(id, id_end - id) + " {}\n";
            pending.erase(0, lf + 1);
        }
        DWORD written = 0;
        if (!replies.empty())
            WriteFile(pipe, replies.data(), static_cast<DWORD>(replies.size()), &written, nullptr);
    }
    PostThreadMessageW(ui_thread, WM_QUIT, 0, 0);
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    if (__argc < 2) return 2;
    if (std::wstring(__wargv[1]) == L"--exit") return 7;
    HANDLE pipe = CreateFileW(__wargv[1], GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              0, nullptr);
    if (pipe == INVALID_HANDLE_VALUE) return 1;
    if (__argc > 2 && std::wstring(__wargv[2]) == L"--window") {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = instance;
        wc.lpszClassName = L"ZelkorBenchIdle";
        RegisterClassW(&wc);
        if (!CreateWindowExW(WS_EX_TOOLWINDOW, wc.lpszClassName, L"idle", 0, 0, 0, 0, 0, nullptr,
                             nullptr, instance, nullptr))
            return 1;
    }
    MSG msg;
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE); // the thread's queue, for WM_QUIT
    std::thread(echo_lines, pipe, GetCurrentThreadId()).detach();
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}
