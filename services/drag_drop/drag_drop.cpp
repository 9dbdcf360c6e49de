#include "services/drag_drop/drag_drop.h"

#include <map>
#include <string>
#include <vector>

#include "common/co_string.h"
#include "common/com_ptr.h"
#include "common/diagnostics.h"
#include "common/event_subscription.h"
#include "common/unique_resource.h"
#include "common/utf8.h"
#include "services/drag_drop/drag_out.h"
#include "services/drag_drop/drag_text.h"
#include "services/drag_drop/drop_target.h"
#include "wire/command_table.h"
#include "wire/dispatcher.h"
#include "wire/pipe_transport.h"
#include "wire/wire_text.h"

namespace zelkor::drag_drop {
namespace {

constexpr std::wstring_view kDropMessage = L"zelkor-drop";

struct DropRegistrationTraits {
    static HWND invalid() noexcept { return nullptr; }
    static void close(HWND window) noexcept { check_hr(RevokeDragDrop(window), "RevokeDragDrop"); }
};
using UniqueDropRegistration = UniqueResource<DropRegistrationTraits>;

using Subscription = EventSubscription<ICoreWebView2, EventRegistrationToken>;

struct DragDropState {
    UniqueDropRegistration main_target;
    std::map<std::string, Subscription> messages;
};
DragDropState& state() {
    static auto* s = new DragDropState; // at exit the webviews may already be gone
    return *s;
}

// The paths of the files the page attached to its message; those that cannot
// be read are left out.
std::vector<std::string> attached_paths(ICoreWebView2WebMessageReceivedEventArgs2* args) {
    std::vector<std::string> paths;
    com_ptr<ICoreWebView2ObjectCollectionView> objects;
    if (FAILED(args->get_AdditionalObjects(objects.put())) || !objects) return paths;
    UINT32 count = 0;
    if (FAILED(objects->get_Count(&count))) return paths;
    for (UINT32 i = 0; i < count; ++i) {
        com_ptr<IUnknown> object;
        if (FAILED(objects->GetValueAtIndex(i, object.put())) || !object) continue;
        const auto file = object.query<ICoreWebView2File>(IID_ICoreWebView2File);
        if (!file) continue;
        if (auto path = read_co_string(file.get(), &ICoreWebView2File::get_Path))
            paths.push_back(std::move(*path));
    }
    return paths;
}

// Files dropped onto a page: the drop script posts "zelkor-drop" with them.
class DropMsgHandler final
    : public com_object<DropMsgHandler, ICoreWebView2WebMessageReceivedEventHandler> {
  public:
    HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2*,
                                     ICoreWebView2WebMessageReceivedEventArgs* args) override {
        try {
            if (!args) return S_OK;
            const auto text = read_co_wstring(
                args, &ICoreWebView2WebMessageReceivedEventArgs::TryGetWebMessageAsString);
            if (!text || *text != kDropMessage) return S_OK;
            const auto args2 = com_ptr<ICoreWebView2WebMessageReceivedEventArgs>::share(args)
                                   .query<ICoreWebView2WebMessageReceivedEventArgs2>(
                                       IID_ICoreWebView2WebMessageReceivedEventArgs2);
            if (!args2) {
                debug_log("drop-in: Args2 unavailable (runtime too old)");
                return S_OK;
            }
            const std::vector<std::string> paths = attached_paths(args2.get());
            debug_log("drop-in: " + paths_array(paths));
            if (!paths.empty()) wire::send_line(drop_line(paths));
        } catch (...) {
            log_exception("a page's dropped files");
        }
        return S_OK;
    }
};

void attach(const host::WebviewReady& ready) {
    state().messages[ready.window_id] =
        subscribe(ready.webview, &ICoreWebView2::add_WebMessageReceived,
                  &ICoreWebView2::remove_WebMessageReceived, make_com<DropMsgHandler>().get(),
                  "add_WebMessageReceived for dropped files");
}

void register_target(const std::string& id, HWND window) {
    if (id != wire::kMainWindowId) return;
    const auto target = make_com<DropTarget>(id);
    if (check_hr(RegisterDragDrop(window, target.get()), "RegisterDragDrop"))
        state().main_target.reset(window);
}

} // namespace

void install(host::Context& context) {
    wire::set_ui_handler(wire::CommandId::dragout, do_dragout);
    context.seams.on_window_created([](const std::string& id, HWND window) {
        try {
            register_target(id, window);
        } catch (...) {
            log_exception("registering the drop target");
        }
    });
    context.seams.on_webview_ready([](const host::WebviewReady& ready) {
        try {
            attach(ready);
        } catch (...) {
            log_exception("adding the dropped-files handler");
        }
    });
    context.seams.on_webview_gone([](const std::string& id) { state().messages.erase(id); });
    // The registration must go while its window is still there.
    context.seams.on_message(
        [](HWND window, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (message == WM_DESTROY && window == state().main_target.get())
                state().main_target.reset();
            return std::nullopt;
        });
    context.seams.on_shutdown([] { state().main_target.reset(); });
}

} // namespace zelkor::drag_drop
