/*
 * Runs the modes that need no window: start a child detached, run one attached and pass on its
 * exit code, or write one line to a running instance's pipe. The spawn and run modes rebuild the
 * child's command line from this process's own. The open mode tries the pipe first, starts the
 * application only when nobody can be reached, and then keeps retrying. Delivery results double as
 * exit codes.
 */
#include "launcher/launch_modes.h"

#include <windows.h>

#include <vector>

#include "common/diagnostics.h"
#include "common/win_handles.h"
#include "launcher/argument_split.h"
#include "launcher/command_line.h"
#include "wire/pipe_security.h"
#include "common/utf8.h"

namespace zelkor::launcher {
namespace {

constexpr int kExitBadCommandLine = 127;

bool child_command_line(std::wstring& line) {
    const auto args = split_command_line(GetCommandLineW());
    // Arguments 0 and 1 are the program and the mode word, so a child needs at least a third: of
    // four arguments, the last two form its line.
    if (!args || args->size() < 3) return false;
    line = join_child_command_line(*args, 2);
    return true;
}

// The command line is taken by value because CreateProcessW may write into the buffer it is given.
bool start_detached(std::wstring command_line, const wchar_t* folder) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, FALSE,
                        CREATE_NEW_PROCESS_GROUP, nullptr, folder, &startup, &info)) {
        log_win32_failure(GetLastError(), "starting a detached program");
        return false;
    }
    // The child runs on its own: neither handle is needed.
    const UniqueHandle thread(info.hThread), process(info.hProcess);
    return true;
}

// A job that kills whatever the child leaves behind once the launcher exits.
UniqueHandle create_kill_on_close_job() {
    UniqueHandle job(CreateJobObjectW(nullptr, nullptr));
    if (!job) {
        log_win32_failure(GetLastError(), "creating the child's job");
        return {};
    }
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits,
                                 sizeof limits)) {
        log_win32_failure(GetLastError(), "setting the child's job limits");
        return {};
    }
    return job;
}

} // namespace

DeliveryResult deliver_line(std::string_view pipe_name, std::string_view line) {
    const std::wstring name = to_utf16(pipe_name);
    UniqueFile pipe;
    for (int attempt = 0; attempt < 5; ++attempt) {
        pipe.reset(wire::open_pipe_client(name, GENERIC_WRITE, 0));
        // Only a busy pipe is worth another try; success and every other error leave the loop at
        // once.
        if (pipe || GetLastError() != ERROR_PIPE_BUSY) break;
        // At most four waits of 200 ms each. None follows the fifth attempt, so the error read
        // after the loop still comes from opening the pipe.
        if (attempt < 4) WaitNamedPipeW(name.c_str(), 200);
    }
    if (!pipe) return GetLastError() == ERROR_ACCESS_DENIED ? refused : unreachable;
    // Checked before the first byte is written, so a server that fails the check never sees the
    // line.
    if (!wire::server_identity_check(pipe.get())) return refused;
    DWORD written = 0;
    const BOOL ok =
        WriteFile(pipe.get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    // A partial write counts as not delivered.
    return ok && written == line.size() ? delivered : unreachable;
}

int run_spawn_mode() {
    std::wstring line;
    if (!child_command_line(line)) return kExitBadCommandLine;
    return start_detached(line, nullptr) ? 0 : 1;
}

int run_run_mode() {
    std::wstring line;
    if (!child_command_line(line)) return kExitBadCommandLine;

    // Stays open until the process exits; closing it then ends the child's tree.
    static UniqueHandle job;
    // The job may be null; the child then still runs, but what it leaves behind is not killed.
    job = create_kill_on_close_job();

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION info{};
    // With a job the child starts suspended, so it joins the job before running any code and the
    // processes it starts later belong to the job as well.
    const DWORD flags = CREATE_NO_WINDOW | (job ? CREATE_SUSPENDED : 0);
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, flags, nullptr, nullptr,
                        &startup, &info)) {
        log_win32_failure(GetLastError(), "starting the attached program");
        return kExitBadCommandLine;
    }
    const UniqueHandle process(info.hProcess), thread(info.hThread);
    if (job) {
        // A failed assignment is only logged. The child must be resumed all the same, or the wait
        // below would never end.
        if (!AssignProcessToJobObject(job.get(), process.get()))
            log_win32_failure(GetLastError(), "putting the child into its job");
        ResumeThread(thread.get());
    }

    WaitForSingleObject(process.get(), INFINITE);
    DWORD code = 1;
    if (!GetExitCodeProcess(process.get(), &code)) code = 1;
    return static_cast<int>(code);
}

int run_open_mode(const std::string& instance_pipe, const std::string& app_exe,
                  const std::string& open_argument) {
    const std::string line = open_handoff_line(open_argument, [](std::string_view text) {
        return GetFileAttributesW(to_utf16(text).c_str()) != INVALID_FILE_ATTRIBUTES;
    });
    DeliveryResult result = deliver_line(instance_pipe, line);
    // A refusal ends the mode as well: something holds the pipe, so starting the application would
    // not help.
    if (result != unreachable) return result;

    const std::wstring command = L"\"" + to_utf16(app_exe) + L"\"";
    // A bare program name has no folder of its own: it starts in ours.
    const std::string folder = app_working_folder(app_exe);
    const std::wstring wide_folder = to_utf16(folder);
    if (!start_detached(command, folder == app_exe ? nullptr : wide_folder.c_str())) return 1;

    // The new instance needs time to open its pipe: up to 100 tries with 150 ms before each, 15
    // seconds of sleep in all. Delivery or a refusal ends the loop early.
    for (int retry = 0; retry < 100 && result == unreachable; ++retry) {
        Sleep(150);
        result = deliver_line(instance_pipe, line);
    }
    return result;
}

int run_handoff_mode(const std::string& instance_pipe, const std::string& line) {
    return deliver_line(instance_pipe, line + "\n");
}

} // namespace zelkor::launcher
