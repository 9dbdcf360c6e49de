// Runtime peer harness for end-to-end tests: serves a named pipe the way an app
// runtime does, starts the real launcher as a separate process, and speaks wire
// lines with deadlines.
#pragma once

#include <windows.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/win_handles.h"

namespace peer {

using namespace std::chrono_literals;
using Duration = std::chrono::milliseconds;

// How long a test waits for something that must happen. Generous: the suite runs
// beside other work on small machines, where a Wine process alone can take seconds
// to start; only a failing test ever waits this long.
inline constexpr Duration kPatience = 30s;

std::wstring widen(const std::string& utf8);
std::string narrow(const std::wstring& utf16);
// A path as a field of a wire command that unescapes it: backslashes doubled.
inline std::string wire_field(const std::wstring& path) {
    std::string field;
    for (char ch : narrow(path)) {
        if (ch == '\\') field += '\\';
        field += ch;
    }
    return field;
}

// Windows form of a path given by the test environment (Unix paths become Z:\...).
std::wstring windows_path(const std::string& path);

// Path from an environment variable set by the test runner; empty when unset.
std::wstring path_from_env(const char* name);
std::wstring launcher_exe();
std::wstring probe_exe();

// A fresh scratch folder under the Wine temp folder, with a trailing backslash.
std::wstring scratch_folder(const std::string& label);

// A pipe name no other test uses.
std::string unique_pipe_name(const std::string& label);

std::string read_file(const std::wstring& path);
bool write_file(const std::wstring& path, const std::string& bytes);
bool file_exists(const std::wstring& path);

// Polls `done` until it holds or the deadline passes.
template <typename Pred> bool wait_until(Pred done, Duration limit = kPatience) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        Sleep(10);
    }
}

// The server end of a duplex, overlapped, byte-mode pipe.
class PipeServer {
  public:
    explicit PipeServer(const std::string& name, DWORD instances = 1, DWORD extra_open_mode = 0);
    bool valid() const { return static_cast<bool>(pipe_); }
    HANDLE handle() const { return pipe_.get(); }
    const std::string& name() const { return name_; }

    bool accept(Duration limit = kPatience);
    void disconnect();
    bool write(const std::string& bytes, Duration limit = kPatience);
    bool write_line(const std::string& line) { return write(line + "\n"); }
    // The next line without its LF, or nothing at the deadline or end of pipe.
    std::optional<std::string> read_line(Duration limit = kPatience);
    // True when the client closed its end (no further data) before the deadline.
    bool wait_closed(Duration limit = kPatience);

  private:
    bool fill(Duration limit);

    std::string name_;
    zelkor::UniqueFile pipe_;
    zelkor::UniqueHandle read_event_;
    OVERLAPPED read_ov_{};
    bool read_pending_ = false;
    bool closed_ = false;
    char read_buf_[4096];
    std::string pending_;
};

struct LaunchOptions {
    std::map<std::string, std::string> set_env;
    std::vector<std::string> unset_env;
    std::wstring folder; // working folder, or the test's own
};

inline LaunchOptions with_env(std::map<std::string, std::string> set,
                              std::vector<std::string> unset = {}) {
    LaunchOptions options;
    options.set_env = std::move(set);
    options.unset_env = std::move(unset);
    return options;
}

// A started program with its standard output and error captured into files.
class Process {
  public:
    // `command_line` is the complete wide command line, program included.
    Process(const std::wstring& command_line, const LaunchOptions& options = {});
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    bool started() const { return static_cast<bool>(process_); }
    DWORD pid() const { return pid_; }
    HANDLE handle() const { return process_.get(); }
    std::optional<DWORD> wait(Duration limit = kPatience);
    std::string stderr_text() const;
    std::string stdout_text() const;
    void kill();
    // Time since just before the process was created: a bound no timer the
    // process set can have outlasted.
    Duration age() const;
    // Its first top-level window of this class and caption (either may be null),
    // or null; windows of other programs on the display never match.
    HWND find_window(const wchar_t* window_class, const wchar_t* caption) const;
    // The same, waiting for the window to appear.
    HWND wait_window(const wchar_t* window_class, const wchar_t* caption,
                     Duration limit = kPatience) const;

  private:
    zelkor::UniqueHandle process_;
    DWORD pid_ = 0;
    std::chrono::steady_clock::time_point started_at_;
    std::wstring out_path_, err_path_;
};

// True when `window` is hidden, and also when `p` could already have shown it
// through a timer of `timer` started after it began: the one claim about a state
// that a timer ends which holds however slowly the machine runs.
inline bool hidden_or_timer_due(const Process& p, HWND window, Duration timer) {
    const bool visible = IsWindowVisible(window) != FALSE; // before the clock is read
    return !visible || p.age() >= timer;
}

// Quote one argument for a command line (the rules CommandLineToArgvW undoes).
std::wstring quoted(const std::wstring& arg);

// The launcher's command line with these arguments.
std::wstring launcher_command(const std::vector<std::wstring>& args);

// Reads another process's environment block (NAME=value strings).
std::optional<std::vector<std::string>> environment_of(HANDLE process);
// Reads another process's current folder (with its trailing backslash).
std::optional<std::wstring> current_folder_of(HANDLE process);

} // namespace peer
