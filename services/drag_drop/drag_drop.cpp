#include "services/drag_drop/drag_drop.h"

#include <string>
#include <vector>

#include "common/co_string.h"
#include "common/com_ptr.h"
#include "common/data_transfer_owners.h"
#include "common/diagnostics.h"
#include "common/event_subscription.h"
#include "common/guarded.h"
#include "common/utf8.h"
#include "host/webview_slots.h"
#include "scripts/page_scripts.h"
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

using Subscription = EventSubscription<ICoreWebView2, EventRegistrationToken>;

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
        guarded("a page's dropped files", [&] {
            if (!args) return;
            const auto text = read_co_wstring(
                args, &ICoreWebView2WebMessageReceivedEventArgs::TryGetWebMessageAsString);
            if (!text || *text != kDropMessage) return;
            const auto args2 = com_ptr<ICoreWebView2WebMessageReceivedEventArgs>::share(args)
                                   .query<ICoreWebView2WebMessageReceivedEventArgs2>(
                                       IID_ICoreWebView2WebMessageReceivedEventArgs2);
            if (!args2) {
                debug_log("drop-in: Args2 unavailable (runtime too old)");
                return;
            }
            const std::vector<std::string> paths = attached_paths(args2.get());
            debug_log("drop-in: " + paths_array(paths));
            if (!paths.empty()) wire::send_line(drop_line(paths));
        });
        return S_OK;
    }
};

class DragDropArea final : public host::Area {
  public:
    explicit DragDropArea(host::Context& context) : messages_(context.seams) {
        wire::set_ui_handler(wire::CommandId::dragout, do_dragout);
        context.seams.on_window_created([this](const std::string& id, HWND window) {
            guarded("registering the drop target", [&] { register_target(id, window); });
        });
        context.seams.on_webview_ready([this](const host::WebviewReady& ready) {
            // Every page gets the script that posts its dropped files; it runs
            // after the scripts the bridge added.
            guarded("adding the drop script",
                    [&] { ready.add_document_script(scripts::drop_script()); });
            guarded("adding the dropped-files handler", [&] { attach(ready); });
        });
        // The registration must go while its window is still there.
        context.seams.on_message(
            [this](HWND window, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
                if (message == WM_DESTROY && window == main_target_.get()) main_target_.reset();
                return std::nullopt;
            });
        context.seams.on_shutdown([this] { main_target_.reset(); });
    }

  private:
    void attach(const host::WebviewReady& ready) {
        messages_.put(ready.window_id,
                      subscribe(ready.webview, &ICoreWebView2::add_WebMessageReceived,
                                &ICoreWebView2::remove_WebMessageReceived,
                                make_com<DropMsgHandler>().get(),
                                "add_WebMessageReceived for dropped files"));
    }

    void register_target(const std::string& id, HWND window) {
        if (id != wire::kMainWindowId) return;
        const auto target = make_com<DropTarget>(id);
        if (check_hr(RegisterDragDrop(window, target.get()), "RegisterDragDrop"))
            main_target_.reset(window);
    }

    UniqueDropRegistration main_target_;
    host::WebviewSlots<Subscription> messages_;
};

} // namespace

std::unique_ptr<host::Area> install(host::Context& context) {
    return std::make_unique<DragDropArea>(context);
}

} // namespace zelkor::drag_drop
