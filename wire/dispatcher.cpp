// The dispatcher's platform half: the UI-thread hand-over, the dispatch lock
// and shutting-down flag, and the handlers that belong to the dispatcher itself
// (PIPELOCK, the immediate answers, QUIT). Matching is plain code in
// command_table.cpp. The reader thread calls dispatch_line; the UI thread
// runs posted work.
#include "wire/dispatcher.h"

#include <windows.h>

#include <atomic>
#include <mutex>

#include "webview/api.h"
#include "wire/command_table.h"
#include "wire/menu_blocks.h"
#include "wire/pipe_security.h"
#include "wire/pipe_transport.h"

namespace zelkor::wire {
namespace {

std::atomic<DWORD> g_ui_thread{0};
std::atomic<webview::detail::engine_base*> g_engine{nullptr};
std::atomic<HWND> g_host_window{nullptr};

// Guards the shutting-down flag against a post racing the end of the loop.
std::mutex g_dispatch_lock;
std::atomic<bool> g_shutting_down{false};

// The builder's block flags; only the reader thread touches them.
MenuBuilder g_builder;

void answer_now(const command_args& args) {
    if (auto reply = immediate_reply(args)) send_line(*reply);
}

void lock_down_pipe(const command_args& args) {
    pipe_lock_down(args.text);
}

void quit_handler(webview::detail::engine_base* engine, command_args&) {
    if (engine)
        webview::terminate(engine);
    else
        PostQuitMessage(0);
}

void install_own_handlers() {
    static const bool installed = [] {
        for (auto id : {command_id::osa_ocr, command_id::record, command_id::winctrl,
                        command_id::pickcolor_spotlight, command_id::ai, command_id::login})
            set_reader_handler(id, answer_now);
        set_reader_handler(command_id::pipelock, lock_down_pipe);
        set_ui_handler(command_id::quit, quit_handler);
        return true;
    }();
    (void)installed;
}

void post_command(ui_handler handler, command_args&& args) {
    auto record = std::make_shared<command_args>(std::move(args));
    post_to_ui(std::make_unique<ui_task>([handler, record] { handler(g_engine, *record); }));
}

} // namespace

void bind_ui_thread() {
    install_own_handlers();
    MSG msg;
    PeekMessageW(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE); // creates the queue
    g_ui_thread = GetCurrentThreadId();
}

void set_ui_target(webview::detail::engine_base* engine, void* host_window) {
    g_engine = engine;
    g_host_window = static_cast<HWND>(host_window);
}

webview::detail::engine_base* ui_engine() {
    return g_engine;
}

bool post_to_ui(std::unique_ptr<ui_task> task) {
    if (!task) return false;
    if (HWND host = g_host_window; host && !g_engine) {
        if (!PostMessageW(host, kDispatchMessage, 0, reinterpret_cast<LPARAM>(task.get())))
            return false;
        task.release();
        return true;
    }
    std::lock_guard lock(g_dispatch_lock);
    if (g_shutting_down) return false;
    if (webview::detail::engine_base* engine = g_engine) {
        // The closure owns the task; the engine frees it whether it runs or not.
        std::shared_ptr<ui_task> owned(std::move(task));
        try {
            engine->dispatch([owned] {
                if (g_shutting_down || !*owned) return;
                try {
                    (*owned)();
                } catch (...) {
                    // A failing handler loses its own command only.
                }
            });
        } catch (...) {
            return false;
        }
        return true;
    }
    if (!PostThreadMessageW(g_ui_thread, kDispatchMessage, 0, reinterpret_cast<LPARAM>(task.get())))
        return false;
    task.release();
    return true;
}

bool run_posted(unsigned message, std::uintptr_t, std::intptr_t lparam) {
    if (message != kDispatchMessage) return false;
    std::unique_ptr<ui_task> task(reinterpret_cast<ui_task*>(lparam));
    if (!task || !*task || g_shutting_down) return true;
    try {
        (*task)();
    } catch (...) {
        // A failing handler loses its own command only; the loop goes on.
    }
    return true;
}

void post_quit() {
    install_own_handlers();
    command_args args;
    args.id = command_id::quit;
    post_command(ui_handler_of(command_id::quit), std::move(args));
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
    const command_route route = route_of(*args);
    if (route.reader)
        if (reader_handler handler = reader_handler_of(args->id)) handler(*args);
    if (route.ui)
        if (ui_handler handler = ui_handler_of(args->id)) post_command(handler, std::move(*args));
}

} // namespace zelkor::wire
