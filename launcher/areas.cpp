#include "launcher/areas.h"

#include "audio_tap/audio_tap_area.h"
#include "auth/auth_area.h"
#include "bridge/page_bridge.h"
#include "capture/capture_area.h"
#include "chrome/chrome.h"
#include "clipboard/clipboard_area.h"
#include "context_menus/context_menus.h"
#include "cookies/cookies_area.h"
#include "dialogs/dialogs.h"
#include "downloads/downloads.h"
#include "drag_drop/drag_drop.h"
#include "file_serving/file_serving.h"
#include "find_print/find_print.h"
#include "hotkeys/hotkeys.h"
#include "menu_icons/menu_icons.h"
#include "menus/menus.h"
#include "notifications/notifications_area.h"
#include "pages/navigation_win.h"
#include "permissions/permissions_area.h"
#include "popups/popups.h"
#include "queries/queries.h"
#include "services/services_area.h"
#include "speech/speech_area.h"
#include "taskbar/taskbar_area.h"
#include "tray/tray_area.h"
#include "windows/window_commands.h"

namespace zelkor::launcher {
namespace {

// Order matters where areas meet one browser: the windows area sets the page
// background first, the bridge adds the page scripts and settings, the page
// services then subscribe to the page's events.
// One area a line.
// clang-format off
constexpr host::Area kAreas[] = {
    {"windows", windows::install},
    {"chrome", chrome::install},
    {"bridge", bridge::install},
    {"pages", pages::install},
    {"popups", popups::install},
    {"file_serving", file_serving::install},
    {"find_print", find_print::install},
    {"dialogs", dialogs::install},
    {"services", services::install},
    {"taskbar", taskbar::install},
    {"cookies", cookies::install},
    {"permissions", permissions::install},
    {"menus", menus::install},
    {"downloads", downloads::install},
    {"clipboard", clipboard::install},
    {"menu_icons", menu_icons::install},
    {"context_menus", context_menus::install},
    {"tray", tray::install},
    {"notifications", notifications::install},
    {"speech", speech::install},
    {"queries", queries::install},
    {"audio_tap", audio_tap::install},
    {"auth", auth::install},
    {"hotkeys", hotkeys::install},
    {"capture", capture::install},
    {"drag_drop", drag_drop::install},
};
// clang-format on

} // namespace

void install_areas(host::Context& context) {
    for (const host::Area& area : kAreas)
        area.install(context);
}

} // namespace zelkor::launcher
