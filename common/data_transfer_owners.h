// Owners for moving data between programs: the clipboard held open, a
// window's OLE drop target registration, and a thread's input joined to
// another thread's, all from UniqueResource.
#pragma once

#include <windows.h>
#include <ole2.h>

#include "common/diagnostics.h"
#include "common/unique_resource.h"

namespace zelkor {

struct OpenClipboardTraits {
    static bool invalid() noexcept { return false; }
    static void close(bool) noexcept { CloseClipboard(); }
};
// Empty when the clipboard is busy (another window has it open).
using OpenedClipboard = UniqueResource<OpenClipboardTraits>;
inline OpenedClipboard open_clipboard(HWND owner) noexcept {
    return OpenedClipboard(OpenClipboard(owner) != FALSE);
}

// The window RegisterDragDrop succeeded for; the registration must go while
// the window is still there.
struct DropRegistrationTraits {
    static HWND invalid() noexcept { return nullptr; }
    static void close(HWND window) noexcept { check_hr(RevokeDragDrop(window), "RevokeDragDrop"); }
};
using UniqueDropRegistration = UniqueResource<DropRegistrationTraits>;

// AttachThreadInput(from, to, TRUE) that succeeded, undone when it goes.
struct InputLink {
    DWORD from = 0;
    DWORD to = 0;
    bool operator==(const InputLink&) const = default;
};
struct InputLinkTraits {
    static InputLink invalid() noexcept { return {}; }
    static void close(InputLink link) noexcept { AttachThreadInput(link.from, link.to, FALSE); }
};
using UniqueInputLink = UniqueResource<InputLinkTraits>;

static_assert(!std::is_copy_constructible_v<OpenedClipboard>);
static_assert(!std::is_copy_constructible_v<UniqueDropRegistration>);
static_assert(!std::is_copy_constructible_v<UniqueInputLink>);

} // namespace zelkor
