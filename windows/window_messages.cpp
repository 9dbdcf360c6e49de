#include "windows/window_messages.h"

namespace zelkor::windows {

CloseAction close_request(const CloseFacts& facts) {
    if (facts.no_main_window) return CloseAction::swallow;
    if (facts.hide_on_close &&
        (facts.accessory || facts.tray_icon_shown || facts.secondary_visible))
        return CloseAction::hide_and_swallow;
    return CloseAction::pass_on;
}

std::optional<Size> dpi_scaled_client(Size old_client, unsigned old_dpi, unsigned new_dpi) {
    if (old_dpi == 0 || new_dpi == 0) return std::nullopt;
    // Product first: it is exact, so a true half stays a half before rounding.
    auto scaled = [&](int length) {
        return round_to_int(static_cast<double>(length) * new_dpi / old_dpi);
    };
    return Size{scaled(old_client.width), scaled(old_client.height)};
}

} // namespace zelkor::windows
