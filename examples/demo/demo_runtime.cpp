// A small app runtime for the demo: serves the wire pipe, starts the launcher on
// it, and prints every line that crosses the pipe. It also plays an application
// instance with an instance pipe, so the one-shot hand-off modes have someone to
// talk to.
//   demo_runtime.exe <zelkor-launcher.exe> <page> <icon image> <browser runtime dll>
//                    [<screenshot.png> [--keep]]
// This machine has no WebView2 runtime, so the demo installs the test stand-in
// runtime and shows what the launcher did to its main window's browser. With
// ZELKOR_STANDIN_BROWSER set (the browser host's port) the pages are real: the
// demo then plays a small app (see demo_app.cpp) and saves a screenshot.
#define _CRT_RAND_S
#include <stdlib.h>
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include "demo_app.h"

#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Relative to HKEY_CURRENT_USER: install_runtime writes the EBWebView value here and
// uninstall_runtime removes it.
const wchar_t kClientState[] =
    L"Software\\Microsoft\\EdgeUpdate\\ClientState\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";

std::wstring widen(const std::string& s) {
    // The first call only measures. The length is passed explicitly, so no terminator is counted,
    // and an empty string gives 0 and an empty result.
    int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), (int)s.size(), nullptr, 0);
    std::wstring out(n, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.data(), (int)s.size(), out.data(), n);
    return out;
}

std::string narrow(const std::wstring& s) {
    int n = WideCharToMultiByte(CP_UTF8, 0, s.data(), (int)s.size(), nullptr, 0, nullptr, nullptr);
    std::string out(n, '\0');
    WideCharToMultiByte(CP_UTF8, 0, s.data(), (int)s.size(), out.data(), n, nullptr, nullptr);
    return out;
}

// Unix paths (as the build gives them) in their Windows form under Wine.
std::wstring windows_path(std::wstring p) {
    // "/tmp/a.png" becomes "Z:\tmp\a.png"; a path without a leading slash is returned unchanged.
    if (!p.empty() && p[0] == L'/') {
        p = L"Z:" + p;
        for (auto& c : p)
            if (c == L'/') c = L'\\';
    }
    return p;
}

void say(const std::string& who, const std::string& text) {
    // The column is nine wide to fit "launcher>", the longest of the pipe prefixes, so the texts
    // line up.
    std::printf("%-9s %s\n", who.c_str(), text.c_str());
    std::fflush(stdout);
}

// The runtime's end of the wire: overlapped, so a read can wait with a deadline.
class WireEnd {
  public:
    // One pipe instance in byte mode, so reads do not follow line borders and the code frames
    // lines by LF itself. The single manual-reset event serves connecting, reading and writing
    // alike, so only one operation may be under way at a time. Creation can fail; check valid()
    // before use.
    explicit WireEnd(const std::wstring& name)
        : pipe_(CreateNamedPipeW(name.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED,
                                 PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT, 1, 65536, 65536,
                                 0, nullptr)),
          event_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    ~WireEnd() {
        CloseHandle(pipe_);
        CloseHandle(event_);
    }
    bool valid() const { return pipe_ != INVALID_HANDLE_VALUE; }

    bool accept(DWORD ms) {
        OVERLAPPED ov{};
        ov.hEvent = event_;
        ResetEvent(event_);
        // A client that connected between the pipe's creation and this call shows up as
        // ERROR_PIPE_CONNECTED. No operation is pending then, so waiting on the event would only
        // time out.
        if (ConnectNamedPipe(pipe_, &ov) || GetLastError() == ERROR_PIPE_CONNECTED) return true;
        if (GetLastError() != ERROR_IO_PENDING) return false;
        return complete(ov, ms);
    }
    void send(const std::string& line) {
        say("runtime>", line);
        std::string framed = line + "\n";
        OVERLAPPED ov{};
        ov.hEvent = event_;
        ResetEvent(event_);
        if (!WriteFile(pipe_, framed.data(), (DWORD)framed.size(), nullptr, &ov) &&
            GetLastError() != ERROR_IO_PENDING)
            return;
        // The write must end before this returns, because framed and ov live on this stack frame.
        // The result is dropped: a line that could not be written within 5 seconds is not reported
        // to the caller.
        complete(ov, 5000);
    }
    // The next line, or nothing after `ms` of silence or at the end of the pipe.
    bool read_line(std::string& line, DWORD ms) {
        for (;;) {
            // One read may bring several lines or part of one. After "A\nB\nC" this call returns
            // A, the next returns B without touching the pipe, and C waits here for its LF.
            auto lf = buffered_.find('\n');
            if (lf != std::string::npos) {
                line = buffered_.substr(0, lf);
                buffered_.erase(0, lf + 1);
                return true;
            }
            char buf[4096];
            OVERLAPPED ov{};
            ov.hEvent = event_;
            ResetEvent(event_);
            if (!ReadFile(pipe_, buf, sizeof buf, nullptr, &ov) &&
                GetLastError() != ERROR_IO_PENDING)
                return false;
            // The limit holds for each read, not for the whole line, so a line arriving in pieces
            // may take longer than ms.
            if (WaitForSingleObject(event_, ms) != WAIT_OBJECT_0) {
                CancelIo(pipe_);
                DWORD n = 0;
                // CancelIo only asks for the cancellation. Waiting here (TRUE) keeps ov and buf
                // alive until the system has finished with them.
                GetOverlappedResult(pipe_, &ov, &n, TRUE);
                // Bytes that arrived between the timeout and the cancellation are kept for the
                // next call; dropping them would tear a line apart.
                if (n) buffered_.append(buf, n);
                return false;
            }
            DWORD n = 0;
            if (!GetOverlappedResult(pipe_, &ov, &n, FALSE) || n == 0) return false;
            buffered_.append(buf, n);
        }
    }

  private:
    // Waits for a started operation and, on timeout, cancels it and waits for its end, since ov
    // belongs to the caller's stack frame. CancelIo reaches only operations of the calling thread,
    // so this must run on the thread that started it.
    bool complete(OVERLAPPED& ov, DWORD ms) {
        DWORD n = 0;
        if (WaitForSingleObject(event_, ms) != WAIT_OBJECT_0) {
            CancelIo(pipe_);
            GetOverlappedResult(pipe_, &ov, &n, TRUE);
            return false;
        }
        return GetOverlappedResult(pipe_, &ov, &n, FALSE) != FALSE;
    }
    HANDLE pipe_;
    HANDLE event_;
    std::string buffered_;
};

HANDLE start(const std::wstring& command,
             const std::vector<std::pair<std::wstring, std::wstring>>& env = {}) {
    // The child gets the variables by inheriting this process's environment, so they are set just
    // for the call and deleted afterwards. Deleted means not restored: a value the variable had
    // before is lost. The environment is shared by the whole process, so two such starts must not
    // overlap.
    for (const auto& [k, v] : env)
        SetEnvironmentVariableW(k.c_str(), v.c_str());
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    // CreateProcessW may write into the command line, so it needs a modifiable copy.
    std::wstring cmd = command;
    BOOL ok =
        CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
    for (const auto& [k, v] : env)
        SetEnvironmentVariableW(k.c_str(), nullptr);
    if (!ok) return nullptr;
    CloseHandle(pi.hThread);
    // The caller owns this handle; finish() waits on it and closes it.
    return pi.hProcess;
}

DWORD finish(HANDLE process) {
    WaitForSingleObject(process, 60000);
    // 99 stays when the exit code cannot be read, as with the null handle of a failed start. A
    // process still running after the 60 seconds reports STILL_ACTIVE (259).
    DWORD code = 99;
    GetExitCodeProcess(process, &code);
    CloseHandle(process);
    return code;
}

std::string random_token() {
    std::string token;
    // Sixteen random bytes become 32 hex digits. Only the low byte of each number is used:
    // 0x1234050a gives "0a", with the leading zero kept so the length is fixed.
    for (int i = 0; i < 16; ++i) {
        unsigned int r = 0;
        rand_s(&r);
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", r & 0xff);
        token += hex;
    }
    return token;
}

std::string dacl_of(HANDLE pipe) {
    PSECURITY_DESCRIPTOR sd = nullptr;
    if (GetSecurityInfo(pipe, SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                        nullptr, nullptr, &sd) != ERROR_SUCCESS)
        return "(unreadable)";
    // Starts as null, so a failed conversion also ends as "(empty)", and LocalFree accepts the
    // null.
    LPWSTR text = nullptr;
    ConvertSecurityDescriptorToStringSecurityDescriptorW(sd, SDDL_REVISION_1,
                                                         DACL_SECURITY_INFORMATION, &text, nullptr);
    std::string out = text && *text ? narrow(text) : "(empty)";
    LocalFree(text);
    LocalFree(sd);
    return out;
}

// One client of the instance pipe: the line it hands over.
std::string receive_instance_line(HANDLE pipe) {
    OVERLAPPED ov{};
    ov.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // When the client got in first, the call fails with ERROR_PIPE_CONNECTED and there is nothing
    // to wait for.
    if (!ConnectNamedPipe(pipe, &ov) && GetLastError() == ERROR_IO_PENDING)
        WaitForSingleObject(ov.hEvent, 20000);
    std::string line;
    char buf[1024];
    // Collects pieces until the client closes its end, a read fails or 5 seconds pass in silence;
    // the line feed does not end the loop.
    for (;;) {
        DWORD n = 0;
        ResetEvent(ov.hEvent);
        if (!ReadFile(pipe, buf, sizeof buf, nullptr, &ov) && GetLastError() != ERROR_IO_PENDING)
            break;
        if (WaitForSingleObject(ov.hEvent, 5000) != WAIT_OBJECT_0 ||
            !GetOverlappedResult(pipe, &ov, &n, FALSE) || n == 0)
            break;
        line.append(buf, n);
    }
    // Frees the only pipe instance for the next client. The handle itself stays open, so the same
    // pipe serves PIPELOCK, --handoff and --open in turn.
    DisconnectNamedPipe(pipe);
    CloseHandle(ov.hEvent);
    while (!line.empty() && line.back() == '\n')
        line.pop_back();
    return line;
}

// The icon sizes of an executable's first icon group, e.g. "16 24 32".
std::string icon_sizes_of(const std::wstring& exe) {
    // Loaded as data, so the executable's code does not run and only its resources can be read.
    HMODULE module = LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module) return "(cannot load)";
    std::string sizes;
    if (HRSRC group = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(14))) {
        const auto* bytes =
            static_cast<const unsigned char*>(LockResource(LoadResource(module, group)));
        // The count is a little-endian 16-bit value at offset 4: bytes 3 and 0 mean three icons.
        const int count = bytes[4] | (bytes[5] << 8);
        for (int i = 0; i < count; ++i) {
            // Entries of 14 bytes follow the 6-byte header and start with the width, so the third
            // entry (i = 2) is read at offset 34. A width of 256 does not fit a byte and is stored
            // as 0.
            const int edge = bytes[6 + 14 * i];
            sizes += std::to_string(edge == 0 ? 256 : edge) + " ";
        }
    }
    FreeLibrary(module);
    return sizes.empty() ? "(no icon)" : sizes;
}

void show_icon_embedding(const std::wstring& launcher, const std::wstring& image) {
    wchar_t temp[MAX_PATH], self[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    // Works on a copy in the temporary folder, because the image of a running program cannot be
    // written to.
    const std::wstring copy = std::wstring(temp) + L"zelkor-demo-app.exe";
    CopyFileW(self, copy.c_str(), FALSE);
    say("demo", "icon sizes of a fresh app exe: " + icon_sizes_of(copy));
    HANDLE tool = start(L"\"" + launcher + L"\" --embed-icon \"" + copy + L"\" \"" + image + L"\"");
    // finish() waits for the tool to exit, so the sizes read next are those it left behind.
    say("demo", "--embed-icon exit code " + std::to_string(finish(tool)));
    say("demo", "icon sizes after --embed-icon: " + icon_sizes_of(copy));
    DeleteFileW(copy.c_str());
}

// Installs the browser runtime where the launcher's discovery looks for it.
bool install_runtime(const std::wstring& dll) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring version = std::wstring(temp) + L"zelkor-demo-runtime\\120.0.2210.91";
    std::wstring folder;
    // CreateDirectoryW makes one level at a time, so parents come before children. Its result is
    // ignored because the folders may be there from an earlier run; a real failure shows up in the
    // copy below.
    for (const std::wstring& part : {std::wstring(temp) + L"zelkor-demo-runtime", version,
                                     version + L"\\EBWebView", version + L"\\EBWebView\\x64"})
        CreateDirectoryW(part.c_str(), nullptr);
    if (!CopyFileW(dll.c_str(), (version + L"\\EBWebView\\x64\\EmbeddedBrowserWebView.dll").c_str(),
                   FALSE))
        return false;
    // The registry wants the size in bytes with the terminator: a path of 40 characters takes (40
    // + 1) * 2 = 82.
    return RegSetKeyValueW(HKEY_CURRENT_USER, kClientState, L"EBWebView", REG_SZ, version.c_str(),
                           static_cast<DWORD>((version.size() + 1) * sizeof(wchar_t))) ==
           ERROR_SUCCESS;
}

void uninstall_runtime() {
    HKEY key = nullptr;
    // Only the registry value goes; the key and the copied files in the temporary folder stay.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kClientState, 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
        RegDeleteValueW(key, L"EBWebView");
        RegCloseKey(key);
    }
}

// Collects the runtime's report lines (one per call the launcher made).
class BrowserReports {
  public:
    // Creates the pipe at once, so it already exists when the launcher is started later, even if
    // the reader thread has not run yet.
    explicit BrowserReports(const std::wstring& name) : pipe_(name) {}
    void start() {
        // The thread gives up if nobody connects within 20 seconds, and ends when the pipe closes
        // or stays silent for 60. Reading happens outside the lock, so lines() is held up only
        // while a line is added.
        reader_ = std::thread([this] {
            if (!pipe_.accept(20000)) return;
            std::string line;
            while (pipe_.read_line(line, 60000)) {
                std::lock_guard lock(mutex_);
                lines_.push_back(line);
            }
        });
        reader_.detach();
    }
    std::vector<std::string> lines() {
        std::lock_guard lock(mutex_);
        // Returns a copy made under the lock, so callers can loop over it while the reader thread
        // goes on adding lines.
        return lines_;
    }

  private:
    WireEnd pipe_;
    std::thread reader_;
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

// The report fields are escaped (\s is a space); enough unescaping for a summary.
std::string readable(std::string line) {
    std::string out;
    for (size_t i = 0; i < line.size(); ++i) {
        // An escaped s or n becomes a space, and any other escaped character stands for itself:
        // a\sb\\c reads "a b\c". A lone backslash at the end is kept.
        if (line[i] == '\\' && i + 1 < line.size()) {
            const char c = line[++i];
            out += c == 's' ? ' ' : c == 'n' ? ' ' : c;
        } else {
            out += line[i];
        }
    }
    // Cutting at 93 leaves room for the dots, so the result has at most 96 characters.
    return out.size() > 96 ? out.substr(0, 93) + "..." : out;
}

void show_browser_setup(BrowserReports& reports) {
    // The reports trail the wire a little; navigation is the last start-up call.
    for (int i = 0; i < 500; ++i) {
        bool navigated = false;
        for (const auto& line : reports.lines())
            navigated = navigated || line.rfind("w1 Navigate ", 0) == 0;
        // Polls up to 500 times, 10 ms apart, so about 5 seconds. If no navigation shows up, the
        // reports that did arrive are printed anyway.
        if (navigated) break;
        Sleep(10);
    }
    for (const auto& line : reports.lines()) {
        for (const char* interesting :
             {"env CreateCoreWebView2Controller", "w1 AddScriptToExecuteOnDocumentCreated",
              "w1 put_AreDevToolsEnabled", "w1 put_Bounds", "w1 put_IsVisible", "w1 Navigate "}) {
            // These are prefix matches, printed in order of arrival. The space at the end of "w1
            // Navigate " keeps out longer method names that begin the same way.
            if (line.rfind(interesting, 0) == 0) say("browser", readable(line));
        }
    }
    // Found by its title, which must equal the one wmain passes to the launcher.
    HWND window = FindWindowW(nullptr, L"Zelkor demo");
    RECT client{};
    // A client rectangle starts at 0,0, so right and bottom are its width and height.
    if (window && GetClientRect(window, &client))
        say("demo", "main window \"Zelkor demo\" client area " + std::to_string(client.right) +
                        " x " + std::to_string(client.bottom) +
                        (IsWindowVisible(window) ? ", visible" : ", hidden"));
}

} // namespace

// Sets up the runtime and the pipes, starts the launcher, follows its start-up and then runs the
// app session, the one-shot modes or both. It returns 2 for wrong usage, 1 for a failed step or a
// launcher exit code other than 0, and 0 otherwise.
int wmain(int argc, wchar_t** argv) {
    if (argc < 5) {
        std::fprintf(stderr,
                     "usage: demo_runtime <zelkor-launcher.exe> <page> <icon> <runtime dll>\n");
        return 2;
    }
    const std::wstring launcher = windows_path(argv[1]);
    // With no buffer the call returns the size needed, terminator included, and 0 when the
    // variable is not set.
    const bool browser_mode = GetEnvironmentVariableW(L"ZELKOR_STANDIN_BROWSER", nullptr, 0) > 0;
    const std::wstring page =
        browser_mode ? L"https://demo.zelkor/index.html" : windows_path(argv[2]);
    demo::AppOptions app;
    if (argc > 5) app.screenshot = windows_path(argv[5]);
    app.keep_running = argc > 6 && std::wstring(argv[6]) == L"--keep";
    // The process id keeps the pipe names of demos running side by side apart.
    const std::wstring tag = std::to_wstring(GetCurrentProcessId());
    const std::wstring wire_name = L"\\\\.\\pipe\\zelkor-demo-wire-" + tag;
    const std::wstring instance_name = L"\\\\.\\pipe\\zelkor-demo-instance-" + tag;

    // Must come before the launcher starts, since its discovery reads the registry value written
    // here.
    if (!install_runtime(windows_path(argv[4]))) {
        say("demo", "cannot install the browser runtime");
        return 1;
    }
    const std::wstring control_name = L"\\\\.\\pipe\\zelkor-demo-browser-" + tag;
    BrowserReports reports(control_name);
    reports.start();
    say("demo", "app runtime serving " + narrow(wire_name));
    // The wire pipe has to exist before the launcher is started with its name.
    WireEnd wire(wire_name);
    if (!wire.valid()) return 1;
    const std::string token = random_token();
    HANDLE host = start(L"\"" + launcher + L"\" \"" + page + L"\" " + wire_name +
                            L" \"Zelkor demo\" 800x600 0.1.0",
                        {{L"ZELKOR_PIPE_TOKEN", widen(token)},
                         {L"ZELKOR_STANDIN_CONTROL", control_name},
                         // Pages' window.open becomes a popup window the runtime is asked about.
                         {L"ZELKOR_POPUPS", L"window"}});
    if (!host || !wire.accept(20000)) {
        say("demo", "the launcher did not connect");
        return 1;
    }
    say("demo", "launcher connected");

    std::string line;
    // The first line must be the greeting; if it differs from the expected one it is printed as it
    // came.
    if (wire.read_line(line, 10000)) {
        // The start-up token is a secret: show that it matched, never the token itself.
        say("launcher>", line == "HELLO " + token ? "HELLO <token matches>" : line);
    }
    // Start-up ends with the theme report; the main window is set up by then.
    while (wire.read_line(line, 20000)) {
        say("launcher>", line);
        if (line.rfind("SYS theme ", 0) == 0) {
            // The prefix "SYS theme " has 10 characters, so "SYS theme dark" leaves "dark". If 20
            // seconds pass in silence the theme stays empty, which the session treats as not dark.
            app.theme = line.substr(10);
            break;
        }
    }
    show_browser_setup(reports);

    if (browser_mode) {
        // The callbacks hold wire by reference; io lives in this inner block, so wire outlasts it.
        demo::WireIo io{[&](const std::string& l) { wire.send(l); },
                        [&](std::string& l, unsigned long ms) { return wire.read_line(l, ms); },
                        say};
        if (!demo::run_app_session(io, app)) {
            // The launcher is told to quit and waited for before the runtime is removed from under
            // it.
            wire.send("QUIT");
            finish(host);
            uninstall_runtime();
            return 1;
        }
        if (!app.screenshot.empty()) say("demo", "screenshot: " + narrow(app.screenshot));
        // With --keep the run ends here, and the one-shot modes below are skipped.
        if (app.keep_running) {
            const DWORD code = finish(host);
            uninstall_runtime();
            return code == 0 ? 0 : 1;
        }
    }

    // An instance pipe of this app: PIPELOCK locks it to this user, then the
    // launcher's one-shot modes hand lines to it.
    HANDLE instance = CreateNamedPipeW(
        instance_name.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | WRITE_DAC | READ_CONTROL,
        PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0, nullptr);
    // Reading the DACL needs the READ_CONTROL right the pipe was opened with.
    say("demo", "instance pipe DACL before PIPELOCK: " + dacl_of(instance));
    wire.send("PIPELOCK " + narrow(instance_name));
    receive_instance_line(instance); // PIPELOCK connects once and leaves
    say("demo", "instance pipe DACL after PIPELOCK:  " + dacl_of(instance));
    wire.send("TITLE Zelkor demo");

    HANDLE handoff =
        start(L"\"" + launcher + L"\" --handoff " + instance_name + L" \"hello from --handoff\"");
    // The line is taken before finish() waits, so a tool that stays until its line has been read
    // can exit. The --open step below keeps the same order.
    say("instance", "received: " + receive_instance_line(instance));
    say("demo", "--handoff exit code " + std::to_string(finish(handoff)));

    HANDLE open = start(L"\"" + launcher + L"\" --open " + instance_name +
                        L" C:\\app\\app.exe https://example.test/doc");
    say("instance", "received: " + receive_instance_line(instance));
    say("demo", "--open exit code " + std::to_string(finish(open)));

    HANDLE run = start(L"\"" + launcher + L"\" --run \"" + launcher + L"\"");
    say("demo",
        "--run of the launcher with no operands (usage) exit code " + std::to_string(finish(run)));

    show_icon_embedding(launcher, windows_path(argv[3]));

    wire.send("QUIT");
    // Shows what the launcher still sends, until the pipe closes or 2 seconds pass in silence,
    // before waiting for its exit.
    while (wire.read_line(line, 2000))
        say("launcher>", line);
    const DWORD code = finish(host);
    say("demo", "launcher exited with code " + std::to_string(code));
    CloseHandle(instance);
    uninstall_runtime();
    return code == 0 ? 0 : 1;
}
