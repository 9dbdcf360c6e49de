#include "services/services_area.h"

#include "services/app_icon.h"
#include "common/utf8.h"
#include "wire/wire_text.h"

namespace zelkor::services {
namespace {

host::Context* g_context = nullptr;

// Read on first use; a file that cannot be read leaves the app without an
// icon of its own.
const IconSet& app_icon() {
    static const IconSet icons = [] {
        const std::string& path = g_context->facts.settings.icon_path;
        return path.empty() ? IconSet{} : load_icon_set(zelkor::to_utf16(path));
    }();
    return icons;
}

void window_created(const std::string& id, HWND window) {
    if (id != wire::kMainWindowId && !g_context->facts.no_main_window) return;
    if (const IconSet& icons = app_icon())
        send_window_icons(window, icons.big_icon(), icons.small_icon());
}

} // namespace

void install(host::Context& context) {
    g_context = &context;
    context.seams.on_window_created(window_created);
}

} // namespace zelkor::services
