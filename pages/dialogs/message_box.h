// Message boxes whose buttons carry the caller's labels, and the prompt
// dialog. Both are modal on the UI thread: the caller waits inside the
// dialog's own message loop, which keeps dispatching everything else.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace zelkor::dialogs {

// MessageBoxW with the OK and Cancel buttons relabelled (an empty label keeps
// the system's) and widened, with the box, when a label needs the room.
int show_labelled_box(HWND owner, const std::wstring& text, const std::wstring& caption, UINT style,
                      const std::wstring& ok_label, const std::wstring& cancel_label);

// The prompt dialog: the entered text (at most 2047 units) when confirmed,
// nothing when cancelled or when it could not be shown.
std::optional<std::wstring> show_prompt(HWND owner, const std::wstring& caption,
                                        const std::wstring& message,
                                        const std::wstring& default_text,
                                        const std::wstring& ok_label,
                                        const std::wstring& cancel_label);

} // namespace zelkor::dialogs
