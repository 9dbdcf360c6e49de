// A small program that launcher tests start to see what reached it.
//   probe_child args-out FILE [more...]   writes its arguments (one per line) to FILE
//   probe_child exit N                    exits with code N
//   probe_child stdout TEXT               writes TEXT to standard output
//   probe_child sleeper PIDFILE           starts a long-sleeping child, writes its pid, exits
//   probe_child sleep                     sleeps for a minute
//   probe_child window TITLE              shows a top-level window until it is closed
// With no arguments it follows the environment (the open mode starts apps bare):
//   PROBE_STARTED=FILE   appends "started" to FILE
//   PROBE_SERVE_PIPE=NAME and PROBE_SERVE_OUT=FILE: serves the instance pipe NAME for
//   one client and writes the line it receives to FILE.
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

namespace {

std::string narrow(const std::wstring& s) {
    int n = WideCharToMultiByte(CP_UTF8, 0, s.data(), (int)s.size(), nullptr, 0, nullptr, nullptr);
    std::string out(n, '\0');
    WideCharToMultiByte(CP_UTF8, 0, s.data(), (int)s.size(), out.data(), n, nullptr, nullptr);
    return out;
}

void write_to(const std::wstring& path, const std::string& text, bool append) {
    HANDLE f = CreateFileW(path.c_str(), append ? FILE_APPEND_DATA : GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           append ? OPEN_ALWAYS : CREATE_ALWAYS, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return;
    DWORD put = 0;
    WriteFile(f, text.data(), (DWORD)text.size(), &put, nullptr);
    CloseHandle(f);
}

std::wstring env(const wchar_t* name) {
    wchar_t buf[1024];
    DWORD n = GetEnvironmentVariableW(name, buf, 1024);
    return n > 0 && n < 1024 ? std::wstring(buf, n) : std::wstring();
}

int serve_instance(const std::wstring& name, const std::wstring& out) {
    HANDLE pipe = CreateNamedPipeW(name.c_str(), PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1,
                                   4096, 4096, 0, nullptr);
    if (pipe == INVALID_HANDLE_VALUE) return 3;
    if (!ConnectNamedPipe(pipe, nullptr) && GetLastError() != ERROR_PIPE_CONNECTED) return 4;
    std::string line;
    char buf[512];
    DWORD got = 0;
    while (ReadFile(pipe, buf, sizeof buf, &got, nullptr) && got > 0)
        line.append(buf, got);
    write_to(out, line, false);
    CloseHandle(pipe);
    return 0;
}

LRESULT CALLBACK probe_window_proc(HWND window, UINT message, WPARAM wp, LPARAM lp) {
    if (message == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcW(window, message, wp, lp);
}

int show_window(const std::wstring& title) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = probe_window_proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"ProbeChildWindow";
    if (!RegisterClassW(&wc)) return 6;
    HWND window =
        CreateWindowExW(0, wc.lpszClassName, title.c_str(), WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40,
                        40, 300, 200, nullptr, nullptr, wc.hInstance, nullptr);
    if (!window) return 7;
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0)
        DispatchMessageW(&msg);
    return 0;
}

} // namespace

int wmain() {
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    std::vector<std::wstring> args(argv, argv + argc);
    if (!env(L"PROBE_STARTED").empty()) write_to(env(L"PROBE_STARTED"), "started\n", true);
    if (args.size() < 2) {
        if (!env(L"PROBE_SERVE_PIPE").empty())
            return serve_instance(env(L"PROBE_SERVE_PIPE"), env(L"PROBE_SERVE_OUT"));
        return 0;
    }
    const std::wstring& verb = args[1];
    if (verb == L"args-out" && args.size() >= 3) {
        std::string text;
        for (std::size_t i = 3; i < args.size(); ++i)
            text += narrow(args[i]) + "\n";
        write_to(args[2], text, false);
        return 0;
    }
    if (verb == L"exit" && args.size() >= 3) return _wtoi(args[2].c_str());
    if (verb == L"stdout" && args.size() >= 3) {
        std::string text = narrow(args[2]);
        DWORD put = 0;
        WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), (DWORD)text.size(), &put, nullptr);
        return 0;
    }
    if (verb == L"window" && args.size() >= 3) return show_window(args[2]);
    if (verb == L"sleep") {
        Sleep(60000);
        return 0;
    }
    if (verb == L"sleeper" && args.size() >= 3) {
        wchar_t self[MAX_PATH];
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        std::wstring cmd = L"\"" + std::wstring(self) + L"\" sleep";
        STARTUPINFOW si{};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi{};
        if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                            &pi))
            return 5;
        write_to(args[2], std::to_string(pi.dwProcessId), false);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
        return 0;
    }
    return 2;
}
