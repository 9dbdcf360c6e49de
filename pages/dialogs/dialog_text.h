// The plain rules of the dialogs area: captions from page origins, the DLG
// request and its JSON answers, button labels, the prompt dialog's template
// and button widths, how a message box's buttons are widened to fit their
// labels, and which button the unattended answerer presses. Standard C++
// only; any thread. Wide texts hold UTF-16 code units.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelkor::dialogs {

inline constexpr std::wstring_view kLeavePageText = L"Changes you made may not be saved.";
inline constexpr std::wstring_view kLeavePageCaption = L"Leave this page?";

// The caption of a page's dialog: its origin without the scheme, or the app
// title when that leaves nothing (file pages, about:blank).
std::string page_dialog_caption(std::string_view url, std::string_view app_title);

enum class DlgKind { alert, confirm, prompt, save, folder, open_multi, open };

// A DLG line's fields, raw (not unescaped); missing ones are empty. Which
// field means what depends on the kind: message, detail or default text, and
// the two labels for the boxes; extensions and file name for the pickers.
struct DlgRequest {
    DlgKind kind = DlgKind::open;
    std::string second, third, fourth, fifth;
};
DlgRequest dlg_request(const std::vector<std::string>& fields);

// The text of a DLG alert or confirm: the message (the app title when it is
// empty), then a blank line and the detail when there is one.
std::string dlg_box_text(std::string_view message, std::string_view detail,
                         std::string_view app_title);

// A label shown literally: every "&" doubled. Empty gives the fallback.
std::wstring prepared_label(std::string_view label, std::wstring_view fallback);

// JSON answers.
inline std::string bool_answer(bool yes) {
    return yes ? "true" : "false";
}
std::string text_answer(const std::optional<std::string>& text);
// Nothing chosen: null; open_multi: an array; other kinds: the one path.
std::string paths_answer(DlgKind kind, const std::vector<std::string>& paths);

// The prompt dialog, in dialog units.
inline constexpr std::uint16_t kPromptMessageId = 100;
inline constexpr std::uint16_t kPromptEditId = 101;
inline constexpr std::size_t kPromptTextLimit = 2047;

// What of `text` the prompt's edit holds: its first kPromptTextLimit units,
// without half of a surrogate pair at the end.
std::wstring_view prompt_fitted_text(std::wstring_view text);

// A prompt button's width for a label of `units` UTF-16 units.
int prompt_button_width(std::size_t units);

// The in-memory dialog template (DLGTEMPLATE and its four items), ready for
// DialogBoxIndirectParamW; the buffer starts DWORD-aligned.
std::vector<std::uint16_t> prompt_template(std::wstring_view caption, std::wstring_view ok_label,
                                           std::wstring_view cancel_label);

// Widening a message box's buttons. Spans are client x coordinates.
struct ButtonSpan {
    int left = 0;
    int right = 0;
};
struct ButtonLayout {
    int grow = 0;           // how much wider the box gets (0: it stays)
    std::vector<int> lefts; // new left edge of each button, each `width` wide
    int width = 0;
};
// Nothing when the first button is already `needed` wide. One or two buttons.
std::optional<ButtonLayout> widened_buttons(const std::vector<ButtonSpan>& buttons,
                                            int client_width, int needed);

// The button the unattended answerer presses: IDOK (1) or IDCANCEL (2), and
// whether the box has it; a box with neither is closed instead.
struct AutoAnswer {
    int id = 0;
    bool press = false; // false: close the box
};
AutoAnswer auto_answer(bool ok_mode, bool has_ok, bool has_cancel);

} // namespace zelkor::dialogs
