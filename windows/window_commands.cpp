#include "windows/window_commands.h"

#include "webview/api.h"
#include "windows/secondary_windows.h"
#include "windows/window_events_win.h"
#include "windows/window_ops_win.h"
#include "windows/window_procs.h"
#include "windows/window_queries.h"
#include "windows/window_state.h"
#include "wire/command_table.h"
#include "common/diagnostics.h"

namespace zelkor::windows {
namespace {

using wire::CommandArgs;
using wire::CommandId;

// A request that read_winopen rejects opens nothing. Only the "*" id gets a message, and only in
// debug mode; the empty check protects fields[0].
void winopen_handler(CommandArgs& args) {
    if (auto request = read_winopen(args.fields)) {
        open_window(*request);
    } else if (!args.fields.empty() && is_every_window_id(args.fields[0]) &&
               zelkor::debug_enabled()) {
        zelkor::write_stderr("launcher: WINOPEN ignored: \"*\" addresses every window and cannot "
                             "be a window id\n");
    }
}

void winclose_handler(CommandArgs& args) {
    close_window(args.window_id);
}

void winop_handler(CommandArgs& args) {
    apply_window_op(args.window_id, args.text);
}

void title_at_handler(CommandArgs& args) {
    set_window_title(args.window_id, args.text);
}

// Serves both SIZE and SIZE@.
void size_handler(CommandArgs& args) {
    size_window(args.window_id, args.number, args.number2);
}

// The owner window is the main window unless start-up runs without one: the
// main window's record, with its main-only part, is registered now.
void adopt_owner_window(WindowsArea& windows, HWND window) {
    install_main_window_proc(window);
    if (windows.context.facts.no_main_window) return;
    Record main;
    main.window = window;
    main.main.emplace();
    windows.registry.insert("main", std::move(main));
}

} // namespace

std::unique_ptr<host::Area> install(host::Context& context) {
    auto area = std::make_unique<WindowsArea>(context);
    WindowsArea& windows = *area;
    install_window_events(windows);
    install_window_timers();
    install_page_background();
    context.seams.on_owner_window([&windows](HWND window) { adopt_owner_window(windows, window); });
    context.seams.on_started(announce_theme);
    wire::set_ui_handler(CommandId::winopen, winopen_handler);
    wire::set_ui_handler(CommandId::winclose, winclose_handler);
    wire::set_ui_handler(CommandId::winop, winop_handler);
    wire::set_ui_handler(CommandId::title, [&windows](CommandArgs& args) {
        if (auto* engine = windows.context.facts.engine) webview::set_title(engine, args.text);
    });
    wire::set_ui_handler(CommandId::title_at, title_at_handler);
    wire::set_ui_handler(CommandId::size, size_handler);
    wire::set_ui_handler(CommandId::size_at, size_handler);
    answer_window_queries(windows);
    return area;
}

} // namespace zelkor::windows
