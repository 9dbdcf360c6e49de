// The page side of every browser, main-window page calls (the "__invoke"
// binding), answers to calls of every form, and the RET, EVAL and PRINT
// handlers. UI thread.
#include "bridge/page_bridge.h"

#include "bridge/bridge_text.h"
#include "bridge/sec_msg_handler.h"
#include "bridge/window_scripts.h"
#include "common/com_ptr.h"
#include "common/diagnostics.h"
#include "common/event_subscription.h"
#include "common/guarded.h"
#include "host/webview_slots.h"
#include "scripts/page_scripts.h"
#include "webview/api.h"
#include "webview/detail/backends/webview_settings.h"
#include "webview/detail/page_messages.h"
#include "wire/command_table.h"
#include "common/diagnostics.h"
#include "wire/pipe_transport.h"
#include "common/utf8.h"
#include "wire/wire_text.h"

namespace zelkor::bridge {
namespace {

using webview::detail::engine_base;

// The browsers of secondary windows and popups, with their page-call handler.
struct PageWebview {
    com_ptr<ICoreWebView2> webview;
    EventSubscription<ICoreWebView2, EventRegistrationToken> messages;
};

// The main window's page calls use the engine's binding; other windows post
// "seq:payload" messages that their bootstrap script sends.
void connect_page_calls(const host::WebviewReady& ready) {
    if (ready.engine) {
        webview::bind(ready.engine, "__invoke", on_invoke, nullptr); // a failure is ignored
        ready.add_document_script(scripts::main_window_id());
        return;
    }
    ready.add_document_script(scripts::bootstrap_script(ready.window_id, ready.frameless));
}

class BridgeArea final : public host::Area {
  public:
    explicit BridgeArea(host::Context& context) : context_(context), page_webviews_(context.seams) {
        context.seams.on_window_created(
            [](const std::string& id, HWND) { secondary_windows().open(id); });
        context.seams.on_webview_ready(
            [this](const host::WebviewReady& ready) { webview_ready(ready); });
        context.seams.on_page_started([this](const std::string& id) {
            secondary_windows().attach(
                id, [this, id](const std::string& script) { run_in_window(id, script); });
        });
        context.seams.on_webview_gone([](const std::string& id) { secondary_windows().close(id); });
        wire::set_ui_handler(wire::CommandId::ret, [this](wire::CommandArgs& args) {
            answer_call(main_engine(), args.reply_id, args.number, args.text);
        });
        wire::set_ui_handler(wire::CommandId::eval, [this](wire::CommandArgs& args) {
            eval_command(main_engine(), args.window_id, args.text);
        });
        const auto print = [this](wire::CommandArgs& args) {
            eval_command(main_engine(), args.window_id, std::string(kPrintScript));
        };
        wire::set_ui_handler(wire::CommandId::print, print);
        wire::set_ui_handler(wire::CommandId::print_at, print);
    }

  private:
    engine_base* main_engine() const { return context_.facts.engine; }

    void run_in_window(const std::string& id, const std::string& script) {
        const PageWebview* page = page_webviews_.find(id);
        if (page && page->webview)
            check_hr(page->webview->ExecuteScript(zelkor::to_utf16(script).c_str(), nullptr),
                     "ExecuteScript");
    }

    void webview_ready(const host::WebviewReady& ready) {
        connect_page_calls(ready);
        ready.add_document_script(scripts::client_shim());
        const std::string& inject = context_.facts.settings.inject_script;
        if (!inject.empty()) ready.add_document_script(inject);
        if (!ready.engine) {
            PageWebview& entry = page_webviews_[ready.window_id];
            entry.webview = com_ptr<ICoreWebView2>::share(ready.webview);
            entry.messages =
                subscribe(ready.webview, &ICoreWebView2::add_WebMessageReceived,
                          &ICoreWebView2::remove_WebMessageReceived,
                          make_com<SecMsgHandler>(ready.window_id).get(), "add_WebMessageReceived");
        }
        webview::detail::apply_webview_settings(ready.webview);
    }

    host::Context& context_;
    host::WebviewSlots<PageWebview> page_webviews_;
};

} // namespace

void on_invoke(const std::string& id, const std::string& params, void*) {
    // A call that cannot be carried stays pending in the page.
    guarded("page call", [&] {
        auto& recent = webview::detail::page_messages();
        // The origin lookup also frees the entry of a call that is dropped.
        const auto source = recent.take_source_of(id);
        if (!is_engine_call_id(id)) return;
        const std::string origin =
            source && !source->empty() ? page_origin(to_utf8(*source)) : "null";
        const std::string sent = params_with_origin(params.empty() ? "[]" : params, origin);
        if (zelkor::debug_enabled()) zelkor::write_stderr(call_trace(id, sent));
        wire::send_line(call_line(id, sent));
    });
}

void answer_call(engine_base* engine, std::string_view call_id, int status, std::string_view json) {
    const CallRoute route = route_call(call_id);
    switch (route.target) {
    case CallTarget::runtime:
        wire::send_got(route.reply_id, json);
        break;
    case CallTarget::window: {
        const std::string script = window_resolve_script(route.sequence, status, json);
        // The main window is no registry entry: its page is reached through the engine.
        if (route.window_id.empty() || route.window_id == wire::kMainWindowId) {
            if (engine) webview::eval(engine, script);
        } else {
            eval_in_window(route.window_id, script);
        }
        break;
    }
    case CallTarget::engine:
        if (engine && !call_id.empty())
            webview::resolve(engine, std::string(call_id), status == 0 ? 0 : 1, std::string(json));
        break;
    case CallTarget::none:
        break;
    }
}

void eval_in_window(std::string_view window_id, const std::string& script) {
    secondary_windows().eval(window_id, script);
}

void eval_command(engine_base* engine, std::string_view window_id, const std::string& script) {
    const bool all = window_id == kAllWindows;
    if (all || window_id == wire::kMainWindowId) {
        if (engine) webview::eval(engine, script);
        if (!all) return;
        // A script may open or close windows; walk the ids as they were.
        for (const std::string& id : secondary_windows().ids())
            eval_in_window(id, script);
        return;
    }
    eval_in_window(window_id, script);
}

std::unique_ptr<host::Area> install(host::Context& context) {
    return std::make_unique<BridgeArea>(context);
}

} // namespace zelkor::bridge
