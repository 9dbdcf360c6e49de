#include "services/audio_tap/audio_tap_area.h"

#include <windows.h>

#include <memory>
#include <stdexcept>

#include "common/detached_thread.h"
#include "common/diagnostics.h"
#include "services/audio_tap/audio_capture.h"
#include "services/audio_tap/audio_tap_text.h"
#include "wire/command_table.h"
#include "wire/pipe_transport.h"

namespace zelkor::audio_tap {
namespace {

using wire::CommandArgs;
using wire::CommandId;

// The current capture run. The pointer is the reader thread's alone; each run
// is shared with its capture thread, which nobody waits for.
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
    void end_capture() noexcept {
        if (current_) current_->stop();
    }

    void start(const CommandArgs& args) {
        std::optional<AudioTapReq> request = audio_tap_request(args.reply_id, args.fields);
        if (!request) {
            wire::send_got(args.reply_id, refused_reply());
            return;
        }
        end_capture();
        auto run = std::make_shared<CaptureRun>(current_);
        current_ = run;
        if (!start_detached([request = std::move(*request), run]() mutable {
                run_capture(std::move(request), std::move(run));
            })) {
            log_win32_failure(GetLastError(), "CreateThread (audio tap)");
            run->finish();
            // Nothing will answer the request: the dispatcher answers it as failed.
            throw std::runtime_error("no thread for the audio capture");
        }
    }

    std::shared_ptr<CaptureRun> current_;
};

} // namespace

std::unique_ptr<host::Area> install(host::Context&) {
    return std::make_unique<AudioTapArea>();
}

} // namespace zelkor::audio_tap
