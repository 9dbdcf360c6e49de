#include "services/clipboard/clipboard_area.h"

#include "services/clipboard/clipboard_session.h"
#include "services/clipboard/clipboard_text.h"
#include "services/clipboard/clipboard_write.h"
#include "common/diagnostics.h"
#include "common/ui_ids.h"
#include "wire/command_table.h"
#include "wire/pipe_transport.h"

namespace zelkor::clipboard {
namespace {

host::Context* g_context = nullptr;
// The sequence number this process's last write left; 0 before any.
std::uint32_t g_own_write = 0;
Watch g_watch;

void clipwrite_handler(wire::CommandArgs& args) {
    if (write_clipboard(clipboard_owner(), write_request_of(args.fields)))
        g_own_write = GetClipboardSequenceNumber();
}

void clipwatch_handler(wire::CommandArgs& args) {
    const HWND owner = clipboard_owner();
    if (args.number <= 0) {
        KillTimer(owner, kClipboardPollTimer);
        return;
    }
    g_watch.start(GetClipboardSequenceNumber());
    if (!SetTimer(owner, kClipboardPollTimer, static_cast<UINT>(args.number), nullptr))
        log_win32_failure(GetLastError(), "SetTimer(clipboard poll)");
}

void poll_fired(HWND) {
    try {
        if (auto line = g_watch.poll(GetClipboardSequenceNumber(), g_own_write))
            wire::send_line(*line);
    } catch (...) {
        log_exception("polling the clipboard");
    }
}

} // namespace

HWND clipboard_owner() {
    return g_context ? g_context->facts.owner_window : nullptr;
}

void install(host::Context& context) {
    g_context = &context;
    wire::set_ui_handler(wire::CommandId::clipwrite, clipwrite_handler);
    wire::set_ui_handler(wire::CommandId::clipwatch, clipwatch_handler);
    context.seams.on_timer(kClipboardPollTimer, poll_fired);
}

} // namespace zelkor::clipboard
