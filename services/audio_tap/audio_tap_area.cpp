#include "services/audio_tap/audio_tap_area.h"

#include <atomic>
#include <thread>

#include "services/audio_tap/audio_capture.h"
#include "services/audio_tap/audio_tap_text.h"
#include "common/diagnostics.h"
#include "wire/command_table.h"
#include "wire/pipe_transport.h"

namespace zelkor::audio_tap {
namespace {

using wire::CommandArgs;
using wire::CommandId;

// The running flag and the current capture thread. The thread is the reader
// thread's alone; the flag is shared with the capture thread. Never destroyed:
// a capture still running at exit ends with the process.
struct Tap {
    std::atomic<bool> running{false};
    std::thread capture;
};
Tap& tap() {
    static Tap* const shared = new Tap;
    return *shared;
}

// Blocks the reader for at most one loop pass of the old capture.
void end_capture() {
    Tap& t = tap();
    t.running.exchange(false);
    if (t.capture.joinable()) t.capture.join();
}

void stop(const CommandArgs&) {
    end_capture();
}

void start(const CommandArgs& args) {
    std::optional<AudioTapReq> request = audio_tap_request(args.reply_id, args.fields);
    if (!request) {
        wire::send_got(args.reply_id, refused_reply());
        return;
    }
    end_capture();
    Tap& t = tap();
    t.running.exchange(true);
    try {
        t.capture = std::thread(run_capture, std::move(*request), std::ref(t.running));
    } catch (...) {
        log_exception("start the audio tap thread");
        t.running.exchange(false);
    }
}

} // namespace

void install(host::Context&) {
    wire::set_reader_handler(CommandId::audiotap_stop, stop);
    wire::set_reader_handler(CommandId::audiotap, start);
}

} // namespace zelkor::audio_tap
