#include "wire/pipe_transport.h"

#include <mutex>
#include <string>
#include <vector>

#include "common/diagnostics.h"
#include "common/win_handles.h"
#include "wire/events.h"
#include "wire/line_assembler.h"
#include "wire/pipe_security.h"
#include "common/utf8.h"
#include "wire/wire_text.h"

namespace zelkor::wire {
namespace {

HANDLE g_pipe = INVALID_HANDLE_VALUE; // never closed before the process exits
std::mutex g_send_lock;

constexpr int kConnectAttempts = 50;
constexpr DWORD kBusyWaitMs = 1000;
constexpr DWORD kRetrySleepMs = 100;
constexpr DWORD kReadBufferSize = 4096;

// A transfer may move fewer bytes than asked: if 6 of 10 go out, the next pass starts at byte 6
// with 4 left.
bool write_all(const char* data, std::size_t size) {
    while (size > 0) {
        auto moved = pipe_transfer(TransferDirection::write, const_cast<char*>(data),
                                   static_cast<DWORD>(size));
        if (!moved) return false;
        data += *moved;
        size -= *moved;
    }
    return true;
}

void connect_failed(std::string_view pipe_name) {
    std::string message = "launcher: cannot connect to ";
    message.append(pipe_name).push_back('\n');
    write_stderr(message);
}

} // namespace

bool connect_wire(std::string_view pipe_name) {
    for (int attempt = 0; attempt < kConnectAttempts; ++attempt) {
        const std::wstring name = to_utf16(pipe_name);
        UniqueFile pipe(open_pipe_client(name, GENERIC_READ | GENERIC_WRITE, FILE_FLAG_OVERLAPPED));
        if (pipe) {
            // A server that is not our own user is not the runtime that started us.
            if (!server_identity_check(pipe.get())) break;
            g_pipe = pipe.release();
            return true;
        }
        // A busy pipe exists but has no free instance, so wait up to a second for one. Any other
        // error sleeps 100 ms, so a pipe that never appears is given up after about 5 seconds (50
        // attempts).
        if (GetLastError() == ERROR_PIPE_BUSY)
            WaitNamedPipeW(name.c_str(), kBusyWaitMs);
        else
            Sleep(kRetrySleepMs);
    }
    connect_failed(pipe_name);
    return false;
}

void send_hello() {
    char token[128];
    const DWORD n = GetEnvironmentVariableA("ZELKOR_PIPE_TOKEN", token, sizeof token);
    // The call returns 0 for a missing or empty variable, and the required size, at least 129,
    // when the value does not fit. In both cases token holds nothing usable.
    if (n < 1 || n > 127) return;
    std::string line = events::kHello;
    line.append(token, n).push_back('\n');
    write_all(line.data(), line.size());
    SecureZeroMemory(line.data(), line.size());
    SecureZeroMemory(token, sizeof token);
    SetEnvironmentVariableA("ZELKOR_PIPE_TOKEN", nullptr);
}

std::optional<DWORD> pipe_transfer(TransferDirection direction, void* buffer, DWORD length) {
    // Each transfer waits on its own event, so a read and a write in progress on the same handle
    // cannot wake each other.
    UniqueHandle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!event) return std::nullopt;
    OVERLAPPED overlapped{};
    overlapped.hEvent = event.get();
    const BOOL started = direction == TransferDirection::read
                             ? ReadFile(g_pipe, buffer, length, nullptr, &overlapped)
                             : WriteFile(g_pipe, buffer, length, nullptr, &overlapped);
    // ERROR_IO_PENDING is the normal result for an overlapped call that has not finished yet.
    if (!started && GetLastError() != ERROR_IO_PENDING) return std::nullopt;
    DWORD moved = 0;
    // Blocks until the transfer ends, which keeps overlapped and the caller's buffer valid while
    // Windows uses them. Zero bytes count as failure, so write_all cannot spin without progress.
    if (!GetOverlappedResult(g_pipe, &overlapped, &moved, TRUE) || moved == 0) return std::nullopt;
    return moved;
}

namespace {

void send_framed(std::string_view line, const std::atomic<bool>* wanted) {
    if (has_line_break(line)) {
        if (debug_enabled()) write_stderr("launcher: dropped a wire line with a raw line break\n");
        return;
    }
    std::string framed;
    framed.reserve(line.size() + 1);
    framed.append(line).push_back('\n');
    std::lock_guard lock(g_send_lock);
    if (g_pipe == INVALID_HANDLE_VALUE) return;
    if (wanted && !wanted->load()) return;
    write_all(framed.data(), framed.size());
}

} // namespace

void send_line(std::string_view line) {
    send_framed(line, nullptr);
}

void send_line_while(std::string_view line, const std::atomic<bool>& wanted) {
    send_framed(line, &wanted);
}

namespace {
thread_local ReplyWatch* t_reply_watch = nullptr;
} // namespace

ReplyWatch::ReplyWatch(std::string reply_id)
    : reply_id_(std::move(reply_id)), outer_(t_reply_watch) {
    t_reply_watch = this;
}

ReplyWatch::~ReplyWatch() {
    t_reply_watch = outer_;
}

void send_got(std::string_view reply_id, std::string_view json) {
    for (ReplyWatch* watch = t_reply_watch; watch; watch = watch->outer_)
        if (watch->reply_id_ == reply_id) watch->answered_ = true;
    send_line(got_line(reply_id, json));
}

void send_unsupported(std::string_view reply_id) {
    send_got(reply_id, kUnsupportedJson);
}

void run_reader_loop(const std::function<void(std::string_view)>& on_line,
                     const std::function<void()>& on_end) {
    {
        LineAssembler assembler;
        std::vector<char> buffer(kReadBufferSize);
        while (auto got = pipe_transfer(TransferDirection::read, buffer.data(), kReadBufferSize))
            assembler.feed(std::string_view(buffer.data(), *got), on_line);
    }
    // Reached on any failed or empty read. A last line without its LF is discarded with the
    // assembler.
    on_end();
}

} // namespace zelkor::wire
