/*
 * Gives tests the far end of a launched program: the pipe it talks to, the process itself, and
 * what can be read from outside it. A typical run creates a PipeServer, starts a Process with a
 * command line naming that pipe, accepts the connection, then reads lines until a deadline. Pipe
 * calls are overlapped so that each wait can time out, and reads pass through one buffer kept
 * between calls. Child output goes to files in a scratch folder, so it can still be read after the
 * child ends. Folder and environment queries copy the other process's memory and rely on its
 * 64-bit layout.
 */
#include "peer.h"

#include "launcher/command_line.h"

#include <winternl.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <vector>

namespace peer {
namespace {

// Shared by scratch folders and pipe names, so two names made in one process differ even with the
// same label and clock reading.
std::atomic<int> g_counter{0};

// Wine reuses process ids from run to run, so names also carry the clock.
long long fresh_tick() {
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return t.QuadPart;
}

// A negative duration becomes 0, a plain poll. Cast directly, -1 would turn into 0xFFFFFFFF, which
// is INFINITE.
DWORD millis(Duration d) {
    return d.count() < 0 ? 0 : static_cast<DWORD>(d.count());
}

// Waits for an overlapped operation; false on timeout (the operation stays pending).
bool finish(HANDLE h, OVERLAPPED& ov, DWORD& moved, Duration limit) {
    // After a false return the caller must cancel the operation and wait for it before `ov` goes
    // away, since the system may still write to it. False also covers an operation that completed
    // with an error.
    if (WaitForSingleObject(ov.hEvent, millis(limit)) != WAIT_OBJECT_0) return false;
    return GetOverlappedResult(h, &ov, &moved, FALSE) != FALSE;
}

// Scratch folders live in the Wine prefix's temp folder, which outlives the
// run: each holds a browser profile of its own, so they are removed when the
// test program ends. Whatever a straggling process still holds is left.
class ScratchFolders {
  public:
    void add(const std::wstring& dir) {
        std::lock_guard lock(mutex_);
        dirs_.push_back(dir);
    }
    ~ScratchFolders() {
        for (const auto& dir : dirs_) {
            // The error_code overload keeps a locked file from throwing out of the destructor, so
            // the remaining folders still get their turn.
            std::error_code ignored;
            std::filesystem::remove_all(dir, ignored);
        }
    }

  private:
    std::mutex mutex_;
    std::vector<std::wstring> dirs_;
};

ScratchFolders& scratch_folders() {
    // Built on first use and destroyed at normal program exit, which is when the folders are
    // removed. A test program that is terminated leaves them behind.
    static ScratchFolders folders;
    return folders;
}

} // namespace

std::wstring widen(const std::string& s) {
    if (s.empty()) return {};
    // The first call measures, the second converts. The length is passed explicitly, so no
    // terminator is counted: the two UTF-8 bytes of "é" give n = 1. Empty input returned earlier
    // because the API treats a zero length as an error.
    int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), (int)s.size(), nullptr, 0);
    std::wstring out(n, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.data(), (int)s.size(), out.data(), n);
    return out;
}

std::string narrow(const std::wstring& s) {
    if (s.empty()) return {};
    int n = WideCharToMultiByte(CP_UTF8, 0, s.data(), (int)s.size(), nullptr, 0, nullptr, nullptr);
    std::string out(n, '\0');
    WideCharToMultiByte(CP_UTF8, 0, s.data(), (int)s.size(), out.data(), n, nullptr, nullptr);
    return out;
}

std::wstring windows_path(const std::string& path) {
    std::wstring w = widen(path);
    // Only an absolute Unix path is rewritten, through the drive Wine maps to the root: "/tmp/a"
    // becomes "Z:\tmp\a". Anything else, such as "C:\x" or a relative path, passes through
    // unchanged.
    if (!w.empty() && w[0] == L'/') {
        w = L"Z:" + w;
        for (auto& c : w)
            if (c == L'/') c = L'\\';
    }
    return w;
}

std::wstring path_from_env(const char* name) {
    // An unset variable gives an empty string, the same as one set to nothing.
    const char* v = std::getenv(name);
    return v ? windows_path(v) : std::wstring();
}

std::wstring launcher_exe() {
    return path_from_env("ZELKOR_TEST_LAUNCHER");
}
std::wstring probe_exe() {
    return path_from_env("ZELKOR_TEST_PROBE");
}

std::wstring scratch_folder(const std::string& label) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    std::wstring dir = std::wstring(temp) + L"zelkor-test-" + widen(label) + L"-" +
                       std::to_wstring(GetCurrentProcessId()) + L"-" +
                       std::to_wstring(++g_counter) + L"-" + std::to_wstring(fresh_tick());
    // Only a folder this call really created is registered for removal. The result ends in a
    // backslash, so callers append a file name directly, as Process does with "stdout.txt".
    if (CreateDirectoryW(dir.c_str(), nullptr)) scratch_folders().add(dir);
    return dir + L"\\";
}

std::string unique_pipe_name(const std::string& label) {
    return "\\\\.\\pipe\\zelkor-test-" + label + "-" + std::to_string(GetCurrentProcessId()) + "-" +
           std::to_string(++g_counter) + "-" + std::to_string(fresh_tick());
}

std::string read_file(const std::wstring& path) {
    // Sharing write access lets this open a file that a running child still holds for output;
    // without it the open would fail until the child closed the file.
    zelkor::UniqueFile f(CreateFileW(path.c_str(), GENERIC_READ,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, 0, nullptr));
    // A file that cannot be opened and an empty one both give an empty string; use file_exists to
    // tell them apart.
    if (!f) return {};
    std::string out;
    char buf[4096];
    DWORD got = 0;
    while (ReadFile(f.get(), buf, sizeof buf, &got, nullptr) && got > 0)
        out.append(buf, got);
    return out;
}

bool write_file(const std::wstring& path, const std::string& bytes) {
    zelkor::UniqueFile f(
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    DWORD put = 0;
    return f && WriteFile(f.get(), bytes.data(), (DWORD)bytes.size(), &put, nullptr) &&
           put == bytes.size();
}

bool file_exists(const std::wstring& path) {
    // True for a folder as well as for a file.
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

PipeServer::PipeServer(const std::string& name, DWORD instances, DWORD extra_open_mode)
    : name_(name), read_event_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    pipe_.reset(CreateNamedPipeW(
        widen(name).c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | extra_open_mode,
        PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT, instances, 65536, 65536, 0, nullptr));
}

bool PipeServer::accept(Duration limit) {
    zelkor::UniqueHandle ev(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    OVERLAPPED ov{};
    ov.hEvent = ev.get();
    if (ConnectNamedPipe(pipe_.get(), &ov)) return true;
    const DWORD err = GetLastError();
    // The client may connect between the pipe's creation and ConnectNamedPipe. Windows reports
    // that as an error, but the connection is good.
    if (err == ERROR_PIPE_CONNECTED) return true;
    if (err != ERROR_IO_PENDING) return false;
    DWORD moved = 0;
    if (finish(pipe_.get(), ov, moved, limit)) return true;
    // `ov` and its event are locals, so the cancelled operation must be over before this returns.
    // The waiting GetOverlappedResult call ensures that.
    CancelIo(pipe_.get());
    GetOverlappedResult(pipe_.get(), &ov, &moved, TRUE);
    return false;
}

void PipeServer::disconnect() {
    // A read left pending by fill() still targets read_buf_ and read_ov_. It has to end before a
    // later fill() reuses them.
    if (read_pending_) {
        CancelIo(pipe_.get());
        DWORD moved = 0;
        GetOverlappedResult(pipe_.get(), &read_ov_, &moved, TRUE);
        read_pending_ = false;
    }
    DisconnectNamedPipe(pipe_.get());
    // Dropping buffered text and the closed mark lets the same instance accept another client,
    // without half a line from the old one being joined to the new one's first.
    pending_.clear();
    closed_ = false;
}

// The limit applies to each chunk, not to the whole text, so a slow reader that keeps draining the
// pipe can stretch the total beyond it.
bool PipeServer::write(const std::string& bytes, Duration limit) {
    zelkor::UniqueHandle ev(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    std::size_t done = 0;
    while (done < bytes.size()) {
        OVERLAPPED ov{};
        ov.hEvent = ev.get();
        ResetEvent(ev.get());
        DWORD moved = 0;
        if (!WriteFile(pipe_.get(), bytes.data() + done, (DWORD)(bytes.size() - done), nullptr,
                       &ov) &&
            GetLastError() != ERROR_IO_PENDING)
            return false;
        if (!finish(pipe_.get(), ov, moved, limit)) {
            CancelIo(pipe_.get());
            GetOverlappedResult(pipe_.get(), &ov, &moved, TRUE);
            return false;
        }
        done += moved;
    }
    return true;
}

// Makes at most one read and appends its bytes to pending_. On a timeout the read stays pending
// and the next call waits for that same one, so bytes arriving in between are not lost. False
// means either timeout or end; closed_ tells which.
bool PipeServer::fill(Duration limit) {
    if (closed_) return false;
    if (!read_pending_) {
        read_ov_ = OVERLAPPED{};
        read_ov_.hEvent = read_event_.get();
        ResetEvent(read_event_.get());
        // A read that completes at once also signals the event, so both outcomes go through the
        // wait below.
        if (!ReadFile(pipe_.get(), read_buf_, sizeof read_buf_, nullptr, &read_ov_) &&
            GetLastError() != ERROR_IO_PENDING) {
            closed_ = true;
            return false;
        }
        read_pending_ = true;
    }
    if (WaitForSingleObject(read_event_.get(), millis(limit)) != WAIT_OBJECT_0) return false;
    read_pending_ = false;
    DWORD moved = 0;
    if (!GetOverlappedResult(pipe_.get(), &read_ov_, &moved, FALSE) || moved == 0) {
        closed_ = true;
        return false;
    }
    pending_.append(read_buf_, moved);
    return true;
}

// Returns text up to the line feed, without it: with "A\nB" buffered the result is "A" and "B"
// stays for later. A carriage return is kept. Lines already buffered are returned even with a zero
// limit or after the pipe has closed.
std::optional<std::string> PipeServer::read_line(Duration limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const auto lf = pending_.find('\n');
        if (lf != std::string::npos) {
            std::string line = pending_.substr(0, lf);
            pending_.erase(0, lf + 1);
            return line;
        }
        // The remaining time is worked out anew each round, so a line arriving in many pieces
        // still has one overall deadline.
        const auto left =
            std::chrono::duration_cast<Duration>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !fill(left)) return std::nullopt;
    }
}

bool PipeServer::wait_closed(Duration limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!closed_) {
        const auto left =
            std::chrono::duration_cast<Duration>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        // Data that arrives while waiting is kept in pending_ for read_line. A failed fill() ends
        // the wait only if it was a timeout; if the pipe closed, the loop condition ends it with
        // true.
        if (!fill(left) && !closed_) return false;
    }
    return true;
}

namespace {

// The current environment with the given changes, as a sorted CreateProcessW block.
std::wstring environment_block(const LaunchOptions& options) {
    std::map<std::wstring, std::wstring, std::less<>> vars;
    LPWCH env = GetEnvironmentStringsW();
    for (LPWCH p = env; *p; p += wcslen(p) + 1) {
        std::wstring entry(p);
        // The search starts at index 1 because Windows keeps per-drive folders as entries such as
        // "=C:=C:\dir", whose name itself begins with an equals sign.
        const auto eq = entry.find(L'=', 1);
        if (eq == std::wstring::npos) continue;
        vars[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    FreeEnvironmentStringsW(env);
    // Removals come before additions, so a name in both lists ends up set. LaunchedApp::launch
    // relies on this when it unsets ZELKOR_NO_MAIN_WINDOW and then sets it to "1".
    for (const auto& name : options.unset_env)
        vars.erase(widen(name));
    for (const auto& [name, value] : options.set_env)
        vars[widen(name)] = widen(value);
    std::wstring block;
    for (const auto& [name, value] : vars)
        block += name + L"=" + value + L'\0';
    // Each entry ends in a null and one more ends the block: "A=1\0B=2\0\0".
    block += L'\0';
    return block;
}

HANDLE inheritable_output(const std::wstring& path) {
    // The TRUE makes the handle inheritable, which the child needs in order to use it as a
    // standard handle.
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    return CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa,
                       CREATE_ALWAYS, 0, nullptr);
}

} // namespace

Process::Process(const std::wstring& command_line, const LaunchOptions& options) {
    const std::wstring dir = scratch_folder("proc");
    out_path_ = dir + L"stdout.txt";
    err_path_ = dir + L"stderr.txt";
    zelkor::UniqueFile out(inheritable_output(out_path_));
    zelkor::UniqueFile err(inheritable_output(err_path_));
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = nullptr;
    si.hStdOutput = out.get();
    si.hStdError = err.get();
    std::wstring env = environment_block(options);
    // CreateProcessW may write to the command line buffer, so it gets a copy of its own.
    std::wstring cmd = command_line;
    PROCESS_INFORMATION pi{};
    started_at_ = std::chrono::steady_clock::now();
    // Handle inheritance must be on for the output files to reach the child, and the Unicode flag
    // must match the wide environment block. On failure process_ stays empty, and wait() and
    // kill() then do nothing.
    if (CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT,
                       env.data(), options.folder.empty() ? nullptr : options.folder.c_str(), &si,
                       &pi)) {
        CloseHandle(pi.hThread);
        process_.reset(pi.hProcess);
        pid_ = pi.dwProcessId;
    }
}

Process::~Process() {
    kill();
}

std::optional<DWORD> Process::wait(Duration limit) {
    // Nothing is returned both for a process that never started and for one still running at the
    // deadline. An exit code of 0 is still a value, so test the optional itself; wait(0ms) is a
    // poll.
    if (!process_) return std::nullopt;
    if (WaitForSingleObject(process_.get(), millis(limit)) != WAIT_OBJECT_0) return std::nullopt;
    DWORD code = 0;
    GetExitCodeProcess(process_.get(), &code);
    return code;
}

void Process::kill() {
    // Only a process still running is terminated; 99 is then its exit code. TerminateProcess
    // returns before the process is gone, hence the bounded wait.
    if (process_ && WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT) {
        TerminateProcess(process_.get(), 99);
        WaitForSingleObject(process_.get(), 5000);
    }
}

Duration Process::age() const {
    return std::chrono::duration_cast<Duration>(std::chrono::steady_clock::now() - started_at_);
}

// EnumWindows takes its list at once; walking with FindWindowExW can skip a
// window whose place in the z-order changes during the walk.
HWND Process::find_window(const wchar_t* window_class, const wchar_t* caption) const {
    // A null class or caption matches anything, and both comparisons ignore case. Hidden windows
    // count too, unlike in find_dialog_box.
    struct Search {
        const wchar_t* window_class;
        const wchar_t* caption;
        DWORD pid;
        HWND found = nullptr;
    } search{window_class, caption, pid_};
    EnumWindows(
        [](HWND window, LPARAM param) -> BOOL {
            auto* s = reinterpret_cast<Search*>(param);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner != s->pid) return TRUE;
            wchar_t text[256] = {};
            if (s->window_class &&
                (!GetClassNameW(window, text, 256) || lstrcmpiW(text, s->window_class) != 0))
                return TRUE;
            if (s->caption) {
                // The buffer still holds the class name here; clearing it keeps a failed caption
                // read from comparing that instead.
                text[0] = L'\0';
                GetWindowTextW(window, text, 256);
                if (lstrcmpiW(text, s->caption) != 0) return TRUE;
            }
            s->found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND Process::wait_window(const wchar_t* window_class, const wchar_t* caption,
                          Duration limit) const {
    HWND found = nullptr;
    wait_until([&] { return (found = find_window(window_class, caption)) != nullptr; }, limit);
    return found;
}

std::string Process::stderr_text() const {
    // The file is read anew on each call, so this also works while the process is running and
    // shows what it has written so far.
    return read_file(err_path_);
}
std::string Process::stdout_text() const {
    return read_file(out_path_);
}

std::wstring quoted(const std::wstring& arg) {
    return zelkor::launcher::quote_argument(arg);
}

std::wstring launcher_command(const std::vector<std::wstring>& args) {
    // The program is quoted too: CreateProcessW gets no separate application name and takes it
    // from the start of this line, where a space in the path would otherwise split it.
    std::wstring cmd = quoted(launcher_exe());
    for (const auto& a : args)
        cmd += L" " + quoted(a);
    return cmd;
}

namespace {

template <typename T> std::optional<T> read_remote(HANDLE proc, const void* at) {
    T value{};
    SIZE_T got = 0;
    // A partial read counts as a failure, so a half-filled value is never returned.
    if (!ReadProcessMemory(proc, at, &value, sizeof value, &got) || got != sizeof value)
        return std::nullopt;
    return value;
}

// The address of another process's RTL_USER_PROCESS_PARAMETERS (64-bit layout).
const char* process_parameters(HANDLE proc) {
    using QueryFn = NTSTATUS(NTAPI*)(HANDLE, PROCESSINFOCLASS, PVOID, ULONG, PULONG);
    auto query = reinterpret_cast<QueryFn>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationProcess")));
    if (!query) return nullptr;
    PROCESS_BASIC_INFORMATION info{};
    if (query(proc, ProcessBasicInformation, &info, sizeof info, nullptr) != 0) return nullptr;
    // PEB.ProcessParameters is at 0x20.
    const auto* peb = static_cast<const char*>(static_cast<void*>(info.PebBaseAddress));
    // The result is an address in the other process. It must not be dereferenced here, only passed
    // to ReadProcessMemory.
    return static_cast<const char*>(read_remote<const void*>(proc, peb + 0x20).value_or(nullptr));
}

} // namespace

std::optional<std::wstring> current_folder_of(HANDLE proc) {
    // CurrentDirectory.DosPath: a UNICODE_STRING at 0x38 (length, then buffer at 0x40).
    const char* params = process_parameters(proc);
    if (!params) return std::nullopt;
    const auto length = read_remote<USHORT>(proc, params + 0x38);
    const auto buffer = read_remote<const wchar_t*>(proc, params + 0x40);
    // The length is in bytes, so the bound of 2 * MAX_PATH is 520 bytes or 260 characters.
    // "C:\tmp\" has length 14 and gives a 7-character string.
    if (!length || !buffer || !*buffer || *length > 2 * MAX_PATH) return std::nullopt;
    std::wstring text(*length / sizeof(wchar_t), L'\0');
    SIZE_T got = 0;
    if (!ReadProcessMemory(proc, *buffer, text.data(), *length, &got) || got != *length)
        return std::nullopt;
    return text;
}

std::optional<std::vector<std::string>> environment_of(HANDLE proc) {
    // Environment is at 0x80 in the process parameters.
    const char* params = process_parameters(proc);
    if (!params) return std::nullopt;
    const auto* block = static_cast<const wchar_t*>(
        read_remote<const void*>(proc, params + 0x80).value_or(nullptr));
    if (!block) return std::nullopt;
    std::wstring text;
    // Offsets count characters, not bytes: each round reads 256 of them (512 bytes), and the loop
    // gives up after 1,048,576. The block's size is not known beforehand, so its end is looked for
    // while reading.
    for (std::size_t offset = 0; offset < (1u << 20); offset += 256) {
        wchar_t chunk[256];
        SIZE_T got = 0;
        if (!ReadProcessMemory(proc, block + offset, chunk, sizeof chunk, &got) || got == 0) break;
        text.append(chunk, got / sizeof(wchar_t));
        // The whole text is searched, so a pair of nulls split across two chunks is found. The
        // explicit length 2 matters: without it the literal would be an empty string, which
        // matches at once.
        if (text.find(std::wstring(L"\0\0", 2)) != std::wstring::npos) break;
    }
    std::vector<std::string> vars;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find(L'\0', start);
        // An empty entry marks the end: for "A=1\0B=2\0\0" start goes 0, 4, 8 and stops at 8. A
        // last entry with no terminator, cut off by a failed read, is dropped.
        if (end == std::wstring::npos || end == start) break;
        vars.push_back(narrow(text.substr(start, end - start)));
        start = end + 1;
    }
    return vars;
}

} // namespace peer
