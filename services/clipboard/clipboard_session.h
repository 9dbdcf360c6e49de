// What the clipboard area's platform files share: the window that opens the
// clipboard, and an open clipboard as an owner that closes it. UI thread.
#pragma once

#include <windows.h>

#include "common/unique_resource.h"

namespace zelkor::clipboard {

// The owner window of the installed context; null before it exists.
HWND clipboard_owner();

struct OpenClipboardTraits {
    static bool invalid() noexcept { return false; }
    static void close(bool) noexcept { CloseClipboard(); }
};
// Empty when the clipboard is busy (another window has it open).
using OpenedClipboard = UniqueResource<OpenClipboardTraits>;
inline OpenedClipboard open_clipboard(HWND owner) noexcept {
    return OpenedClipboard(OpenClipboard(owner) != FALSE);
}

} // namespace zelkor::clipboard
