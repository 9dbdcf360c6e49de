// The wire pipe: the launcher's one client connection to the app runtime.
// Any thread may send; only the pipe reader thread reads.
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zelkor::wire {

enum class TransferDirection { read, write };

// Opens the runtime's pipe (50 attempts). On failure writes the connect
// message and returns false; the caller exits with code 1.
bool connect_wire(std::string_view pipe_name);

// Sends "HELLO <token>" when ZELKOR_PIPE_TOKEN holds 1..127 bytes, then removes
// the variable so that nothing started later inherits it.
void send_hello();

// One overlapped transfer on the wire pipe with its own event; returns the bytes
// moved (> 0) or nothing.
std::optional<DWORD> pipe_transfer(TransferDirection direction, void* buffer, DWORD length);

// Whole line + LF under the send lock. Lines with a raw CR/LF are dropped.
void send_line(std::string_view line);
// The same while `wanted` is still set once the send lock is held: a line that
// another thread sends after clearing it is never followed by this one.
void send_line_while(std::string_view line, const std::atomic<bool>& wanted);
void send_got(std::string_view reply_id, std::string_view json);
void send_unsupported(std::string_view reply_id);

// While it lives, notes whether send_got answered `reply_id` on this thread,
// so that a request whose handler failed is answered only when it was not
// already. Watches nest: a modal loop may run another request's handler.
class ReplyWatch {
  public:
    explicit ReplyWatch(std::string reply_id);
    ~ReplyWatch();
    ReplyWatch(const ReplyWatch&) = delete;
    ReplyWatch& operator=(const ReplyWatch&) = delete;

    const std::string& reply_id() const { return reply_id_; }
    bool answered() const { return answered_; }

  private:
    friend void send_got(std::string_view reply_id, std::string_view json);
    std::string reply_id_;
    bool answered_ = false;
    ReplyWatch* outer_;
};

// Body of the pipe reader thread: hands every complete non-empty line to
// `on_line`, then calls `on_end` once when the connection ends.
void run_reader_loop(const std::function<void(std::string_view)>& on_line,
                     const std::function<void()>& on_end);

} // namespace zelkor::wire
