// The dispatcher's platform half: the UI-thread hand-over, the dispatch lock
// and shutting-down flag, and the handlers that belong to the dispatcher itself
// (PIPELOCK, the immediate answers, QUIT). Matching is plain code in
// command_table.cpp. The reader thread calls dispatch_line; the UI thread
// runs posted work.
#include "common/diagnostics.h"
#include "common/guarded.h"
#include "wire/dispatcher.h"

#include <windows.h>

#include <atomic>
#include <mutex>
#include <optional>

#include "wire/command_table.h"
#include "wire/menu_blocks.h"
#include "wire/pipe_security.h"
#include "wire/pipe_transport.h"
#include "wire/wire_text.h"

namespace zelkor::wire {
namespace {

std::atomic<HWND> g_sink{nullptr};

// Guards the shutting-down flag against a post racing the end of the loop.
std::mutex g_dispatch_lock;
std::atomic<bool> g_shutting_down{false};

// The builder's block flags; only the reader thread touches them.
MenuBuilder g_builder;

void answer_now(const CommandArgs& args) {
    if (auto reply = immediate_reply(args)) send_line(*reply);
}

void lock_down_pipe(const CommandArgs& args) {
    pipe_lock_down(args.text);
}

// Runs on the UI thread, so the quit message reaches the loop that runs there.
void quit_handler(CommandArgs&) {
    PostQuitMessage(0);
}

void install_own_handlers() {
    static const bool installed = [] {
        for (auto id : {CommandId::osa_ocr, CommandId::record, CommandId::winctrl,
                        CommandId::pickcolor_spotlight, CommandId::ai, CommandId::login})
            set_reader_handler(id, answer_now);
        set_reader_handler(CommandId::pipelock, lock_down_pipe);
        set_ui_handler(CommandId::quit, quit_handler);
        return true;
    }();
    (void)installed;
}

// Every handler of a row runs inside this guard, on whichever thread: a handler
// that throws is logged, and a request that is owed a GOT and did not have it
// gets the error reply. No exception reaches the reader loop or the UI queue.
template <typename Handler> void run_handler(const Handler& handler, CommandArgs& args) noexcept {
    std::optional<ReplyWatch> watch;
    try {
        if (owes_got(args)) watch.emplace(args.reply_id);
        handler(args);
    } catch (...) {
        log_exception(row_of(args.id).purpose);
        if (watch && !watch->answered())
            guarded("answering a failed request",
                    [&] { send_got(watch->reply_id(), kRequestFailedJson); });
    }
}

void post_command(const UiHandler& handler, CommandArgs&& args) {
    auto record = std::make_shared<CommandArgs>(std::move(args));
    post_to_ui(std::make_unique<UiTask>([handler, record] { run_handler(handler, *record); }));
}

} // namespace

void bind_ui_thread(HWND sink) {
    install_own_handlers();
    g_sink = sink;
}

bool post_to_ui(std::unique_ptr<UiTask> task) {
    std::lock_guard lock(g_dispatch_lock);
    if (g_shutting_down) return false;
    return post_task(g_sink, std::move(task));
}

bool run_posted(unsigned message, std::uintptr_t, std::intptr_t lparam) {
    if (message != kPostedWorkMessage) return false;
    run_posted_task(lparam, !g_shutting_down);
    return true;
}

void post_quit() {
    install_own_handlers();
    CommandArgs args;
    args.id = CommandId::quit;
    post_command(ui_handler_of(CommandId::quit), std::move(args));
}

void begin_shutdown() {
    std::lock_guard lock(g_dispatch_lock);
    g_shutting_down.exchange(true);
}

bool shutting_down() {
    return g_shutting_down;
}

void dispatch_line(std::string_view line) {
    install_own_handlers();
    auto args = match_command(line, g_builder);
    if (!args) return;
    g_builder.apply(args->id);
    const CommandRoute route = route_of(*args);
    if (route.reader)
        if (const ReaderHandler& handler = reader_handler_of(args->id)) run_handler(handler, *args);
    if (route.ui)
        if (const UiHandler& handler = ui_handler_of(args->id))
            post_command(handler, std::move(*args));
}

} // namespace zelkor::wire
