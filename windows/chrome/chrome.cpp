#include "windows/chrome/chrome.h"

#include <cstdint>
#include <optional>
#include <string>

#include "windows/chrome/chrome_plan.h"
#include "common/com_ptr.h"
#include "common/diagnostics.h"
#include "common/dwm_attribute.h"
#include "webview/detail/backends/webview2_abi.h"
#include "windows/window_ops_win.h"
#include "windows/window_state.h"
#include "wire/command_table.h"

namespace zelkor::chrome {
namespace {

using wire::CommandArgs;
using wire::CommandId;

constexpr DWORD kCornerPreferenceAttribute = 33; // DWMWA_WINDOW_CORNER_PREFERENCE
constexpr DWORD kBackdropAttribute = 38;         // DWMWA_SYSTEMBACKDROP_TYPE

struct Target {
    std::string id;
    HWND window = nullptr;
    bool main = false; // the main window keeps flags that others do not
};

void set_page_background(const Target& target, const std::string& field, bool transparent) {
    windows::set_page_transparent(target.id, transparent);
    ICoreWebView2Controller* controller = windows::controller_of(target.window);
    std::optional<std::int32_t> result;
    if (controller) {
        com_ptr<ICoreWebView2Controller2> controller2;
        if (SUCCEEDED(controller->QueryInterface(IID_ICoreWebView2Controller2,
                                                 reinterpret_cast<void**>(controller2.put()))) &&
            controller2) {
            const BYTE level = transparent ? 0 : 255;
            result = controller2->put_DefaultBackgroundColor({level, level, level, level});
        }
    }
    debug_log(background_debug_text(target.id, field, controller != nullptr, result));
}

void run_step(host::Context& context, const Target& target, const ChromeRequest& request,
              const ChromeStep& step) {
    switch (step.kind) {
    case StepKind::style_bits:
        windows::change_style_bits(target.window, step.bits, step.on);
        break;
    case StepKind::frameless_flag:
        windows::set_frameless(target.id, step.on);
        break;
    case StepKind::menu_bar_flag:
        windows::set_menu_bar_shown(target.id, step.on);
        break;
    case StepKind::corner_preference:
        // Older systems do not know these attributes: the result is not acted on.
        set_dwm_attribute(target.window, kCornerPreferenceAttribute, step.value);
        break;
    case StepKind::square_flag:
        windows::set_square_corners(target.id, step.on);
        break;
    case StepKind::transparent:
        set_page_background(target, *request.transparent, step.on);
        break;
    case StepKind::backdrop:
        set_dwm_attribute(target.window, kBackdropAttribute, step.value);
        break;
    case StepKind::menu_bar_changed:
        context.seams.menu_bar_changed(target.id, target.window);
        break;
    }
}

void chrome_command(host::Context& context, const CommandArgs& args) {
    const windows::Record* record = windows::registry().find(args.window_id);
    if (!record || !record->window) return;
    Target target;
    target.id = args.window_id;
    target.window = record->window;
    target.main = record->main.has_value();
    const ChromeRequest request = read_chrome(args.fields);
    for (const ChromeStep& step : chrome_steps(request, target.main))
        run_step(context, target, request, step);
}

// The browser's window under the cursor usually holds the capture, and often
// belongs to another thread, whose capture only its input state can release.
void release_capture_at(POINT cursor) {
    const HWND under = WindowFromPoint(cursor);
    const DWORD own = GetCurrentThreadId();
    const DWORD other = under ? GetWindowThreadProcessId(under, nullptr) : own;
    if (other == own || other == 0) {
        ReleaseCapture();
        return;
    }
    if (!AttachThreadInput(own, other, TRUE))
        log_win32_failure(GetLastError(), "AttachThreadInput");
    ReleaseCapture();
    AttachThreadInput(own, other, FALSE);
}

// GetAsyncKeyState reads the physical buttons; with swapped buttons (the
// left-handed setting) the primary one, which the page's press came from, is
// the physical right button.
bool primary_button_down() {
    const int primary = GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
    return (GetAsyncKeyState(primary) & 0x8000) != 0;
}

class ChromeArea final : public host::Area {
  public:
    explicit ChromeArea(host::Context& context) : context_(context) {
        wire::set_ui_handler(CommandId::chrome,
                             [this](CommandArgs& args) { chrome_command(context_, args); });
        wire::set_ui_handler(CommandId::dragwin, [this](CommandArgs& args) {
            start_move_or_size(args.window_id, kHitCaption, false);
        });
        wire::set_ui_handler(CommandId::resizewin, [this](CommandArgs& args) {
            start_move_or_size(args.window_id, edge_hit_test(args.text), true);
        });
    }

  private:
    void start_move_or_size(const std::string& id, int hit_test, bool sizing) {
        const HWND window = windows::window_of_id(id);
        if (!window || drag_in_progress_) return;
        if (!primary_button_down()) return;
        if (sizing && !(GetWindowLongPtrW(window, GWL_STYLE) & WS_THICKFRAME)) return;
        POINT cursor{};
        if (!GetCursorPos(&cursor)) {
            log_win32_failure(GetLastError(), "GetCursorPos");
            return;
        }
        release_capture_at(cursor);
        // Returns when the user lets go: the system's loop runs inside.
        drag_in_progress_ = true;
        SendMessageW(window, WM_NCLBUTTONDOWN, static_cast<WPARAM>(hit_test),
                     MAKELPARAM(cursor.x, cursor.y));
        drag_in_progress_ = false;
    }

    host::Context& context_;
    // A move or size loop runs inside SendMessageW; a second one must not
    // start from a message handled inside the first.
    bool drag_in_progress_ = false;
};

} // namespace

std::unique_ptr<host::Area> install(host::Context& context) {
    return std::make_unique<ChromeArea>(context);
}

} // namespace zelkor::chrome
