#include "services/clipboard/clipboard_area.h"

#include "services/clipboard/clipboard_read.h"
#include "services/clipboard/clipboard_text.h"
#include "services/clipboard/clipboard_write.h"
#include "common/diagnostics.h"
#include "common/guarded.h"
#include "common/ui_ids.h"
#include "wire/command_table.h"
#include "wire/pipe_transport.h"
#include "wire/query_keys.h"

namespace zelkor::clipboard {
namespace {

class ClipboardArea final : public host::Area {
  public:
    explicit ClipboardArea(host::Context& context) : context_(context) {
        wire::set_ui_handler(wire::CommandId::clipwrite,
                             [this](wire::CommandArgs& args) { write(args); });
        wire::set_ui_handler(wire::CommandId::clipwatch,
                             [this](wire::CommandArgs& args) { watch(args); });
        context.seams.on_timer(kClipboardPollTimer, [this](HWND) { poll(); });
        wire::set_query_answer(wire::QueryKind::clipboard,
                               [this](std::string_view) { return reads_.answer(owner(), false); });
        wire::set_query_answer(wire::QueryKind::clipboard_count,
                               [this](std::string_view) { return reads_.answer(owner(), true); });
    }

  private:
    // The clipboard is opened with the owner window, which lives as long as the process.
    HWND owner() const { return context_.facts.owner_window; }

    void write(wire::CommandArgs& args) {
        if (write_clipboard(owner(), write_request_of(std::move(args.fields))))
            own_write_ = GetClipboardSequenceNumber();
    }

    void watch(wire::CommandArgs& args) {
        if (args.number <= 0) {
            KillTimer(owner(), kClipboardPollTimer);
            return;
        }
        watch_.start(GetClipboardSequenceNumber());
        if (!SetTimer(owner(), kClipboardPollTimer, static_cast<UINT>(args.number), nullptr))
            log_win32_failure(GetLastError(), "SetTimer(clipboard poll)");
    }

    void poll() {
        guarded("polling the clipboard", [&] {
            if (auto line = watch_.poll(GetClipboardSequenceNumber(), own_write_))
                wire::send_line(*line);
        });
    }

    host::Context& context_;
    // The sequence number this process's last write left; 0 before any.
    std::uint32_t own_write_ = 0;
    Watch watch_;
    // GET's reads, with the PNG of the last image they answered.
    ClipboardReads reads_;
};

} // namespace

std::unique_ptr<host::Area> install(host::Context& context) {
    return std::make_unique<ClipboardArea>(context);
}

} // namespace zelkor::clipboard
