#include "services/audio_tap/audio_tap_area.h"

#include <atomic>
#include <thread>

#include "services/audio_tap/audio_capture.h"
#include "services/audio_tap/audio_tap_text.h"
#include "wire/command_table.h"
#include "wire/pipe_transport.h"

namespace zelkor::audio_tap {
namespace {

using wire::CommandArgs;
using wire::CommandId;

// The running flag and the current capture thread. The thread is the reader
// thread's alone; the flag is shared with the capture thread.
class AudioTapArea final : public host::Area {
  public:
    AudioTapArea() {
        wire::set_reader_handler(CommandId::audiotap_stop,
                                 [this](const CommandArgs&) { end_capture(); });
        wire::set_reader_handler(CommandId::audiotap,
                                 [this](const CommandArgs& args) { start(args); });
    }
    // A capture still running ends with the area.
    ~AudioTapArea() override { end_capture(); }

  private:
    // Blocks the reader for at most one loop pass of the old capture.
    void end_capture() {
        running_.exchange(false);
        if (capture_.joinable()) capture_.join();
    }

    void start(const CommandArgs& args) {
        std::optional<AudioTapReq> request = audio_tap_request(args.reply_id, args.fields);
        if (!request) {
            wire::send_got(args.reply_id, refused_reply());
            return;
        }
        end_capture();
        running_.exchange(true);
        try {
            capture_ = std::thread(run_capture, std::move(*request), std::ref(running_));
        } catch (...) {
            // No capture will answer the request: the dispatcher answers it as failed.
            running_.exchange(false);
            throw;
        }
    }

    std::atomic<bool> running_{false};
    std::thread capture_;
};

} // namespace

std::unique_ptr<host::Area> install(host::Context&) {
    return std::make_unique<AudioTapArea>();
}

} // namespace zelkor::audio_tap
