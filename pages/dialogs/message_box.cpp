// Relabelled message boxes (a hook on the thread catches the box once it has
// set itself up, then sets, measures and widens its buttons) and the prompt
// dialog built from an in-memory template. UI thread only: the labels record
// is the one box being shown, and a second cannot start before the first ends.
#include "pages/dialogs/message_box.h"

#include <array>
#include <utility>

#include "common/diagnostics.h"
#include "common/guarded.h"
#include "common/hook_owner.h"
#include "common/win_handles.h"
#include "pages/dialogs/dialog_text.h"

namespace zelkor::dialogs {
namespace {

constexpr wchar_t kProcProperty[] = L"zelkor.msgbox.proc";
constexpr wchar_t kWidthProperty[] = L"zelkor.msgbox.width";

struct ButtonLabels {
    std::wstring ok, cancel;
    bool applied = false;
};

// The labels of the box this thread is showing, for the hook, whose procedure
// is handed nothing of ours. The record itself lives with the call that shows
// the box.
thread_local ButtonLabels* t_showing = nullptr;

// Offers the record to the hook, and takes it back however the box ends.
class LabelsInUse {
  public:
    explicit LabelsInUse(ButtonLabels& labels) { t_showing = &labels; }
    ~LabelsInUse() { t_showing = nullptr; }
    LabelsInUse(const LabelsInUse&) = delete;
    LabelsInUse& operator=(const LabelsInUse&) = delete;
};

RECT client_rect_of(HWND child, HWND parent) {
    RECT rect{};
    GetWindowRect(child, &rect);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

int text_width(HDC dc, HWND button) {
    std::array<wchar_t, 257> text{};
    const int length = GetWindowTextW(button, text.data(), 256);
    RECT rect{};
    DrawTextW(dc, text.data(), length, &rect, DT_CALCRECT | DT_SINGLELINE);
    return rect.right - rect.left;
}

int needed_width(HWND box, const std::vector<HWND>& buttons) {
    UniqueWindowDc dc(WindowDc{box, GetDC(box)});
    if (!dc.get().dc) return 0;
    const auto font = reinterpret_cast<HGDIOBJ>(SendMessageW(box, WM_GETFONT, 0, 0));
    const HGDIOBJ old = font ? SelectObject(dc.get().dc, font) : nullptr;
    int widest = 0;
    for (HWND button : buttons)
        widest = std::max(widest, text_width(dc.get().dc, button));
    if (old) SelectObject(dc.get().dc, old);
    return widest + 24;
}

LRESULT CALLBACK widened_box_proc(HWND box, UINT message, WPARAM wparam, LPARAM lparam) noexcept {
    const auto previous = reinterpret_cast<WNDPROC>(GetPropW(box, kProcProperty));
    if (!previous) return DefWindowProcW(box, message, wparam, lparam);
    const LRESULT result = CallWindowProcW(previous, box, message, wparam, lparam);
    guarded("message box procedure", [&] {
        if (message == WM_PAINT) {
            // The system painted the box at its old width; the new strip
            // repeats the last column so it looks like the rest.
            const int width =
                static_cast<int>(reinterpret_cast<INT_PTR>(GetPropW(box, kWidthProperty)));
            RECT client{};
            GetClientRect(box, &client);
            if (width > 0 && width < client.right) {
                UniqueWindowDc dc(WindowDc{box, GetDC(box)});
                if (dc.get().dc)
                    StretchBlt(dc.get().dc, width, 0, client.right - width, client.bottom,
                               dc.get().dc, width - 1, 0, 1, client.bottom, SRCCOPY);
            }
        } else if (message == WM_NCDESTROY) {
            RemovePropW(box, kProcProperty);
            RemovePropW(box, kWidthProperty);
        }
    });
    return result;
}

void widen_box(HWND box, int grow) {
    RECT client{}, frame{};
    GetClientRect(box, &client);
    GetWindowRect(box, &frame);
    const auto previous = GetWindowLongPtrW(box, GWLP_WNDPROC);
    if (!SetPropW(box, kWidthProperty,
                  reinterpret_cast<HANDLE>(static_cast<INT_PTR>(client.right))) ||
        !SetPropW(box, kProcProperty, reinterpret_cast<HANDLE>(previous))) {
        log_win32_failure(GetLastError(), "SetPropW");
        RemovePropW(box, kWidthProperty);
        return;
    }
    SetWindowLongPtrW(box, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(widened_box_proc));
    SetWindowPos(box, nullptr, frame.left - grow / 2, frame.top, frame.right - frame.left + grow,
                 frame.bottom - frame.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

void relabel(HWND box, const ButtonLabels& labels) {
    HWND ok = GetDlgItem(box, IDOK), cancel = GetDlgItem(box, IDCANCEL);
    std::vector<HWND> buttons;
    if (ok) buttons.push_back(ok);
    if (cancel) buttons.push_back(cancel);
    if (buttons.empty()) return;
    const std::wstring* texts[] = {&labels.ok, &labels.cancel};
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (!texts[i]->empty()) SetWindowTextW(buttons[i], texts[i]->c_str());
    const int needed = needed_width(box, buttons);
    std::vector<ButtonSpan> spans;
    int top = 0, height = 0;
    for (HWND button : buttons) {
        const RECT rect = client_rect_of(button, box);
        spans.push_back({rect.left, rect.right});
        top = rect.top;
        height = rect.bottom - rect.top;
    }
    RECT client{};
    GetClientRect(box, &client);
    const std::optional<ButtonLayout> layout = widened_buttons(spans, client.right, needed);
    if (!layout) return;
    if (layout->grow > 0) widen_box(box, layout->grow);
    for (std::size_t i = 0; i < buttons.size(); ++i)
        SetWindowPos(buttons[i], nullptr, layout->lefts[i], top, layout->width, height,
                     SWP_NOZORDER | SWP_NOACTIVATE);
}

bool is_dialog_box(HWND window) {
    wchar_t name[16] = {};
    return window && GetClassNameW(window, name, 16) && std::wstring_view(name) == L"#32770";
}

// The box is relabelled once its WM_INITDIALOG has returned: the box has
// placed its buttons by then. (Its activation, the usual moment, comes before
// that under Wine, with the buttons still outside the box.)
LRESULT CALLBACK relabel_hook(int code, WPARAM wparam, LPARAM lparam) noexcept {
    guarded("message box hook", [&] {
        const auto* call = reinterpret_cast<const CWPRETSTRUCT*>(lparam);
        ButtonLabels* labels = t_showing;
        if (code == HC_ACTION && call && call->message == WM_INITDIALOG && labels &&
            !labels->applied && is_dialog_box(call->hwnd)) {
            labels->applied = true;
            relabel(call->hwnd, *labels);
        }
    });
    return CallNextHookEx(nullptr, code, wparam, lparam);
}

struct PromptState {
    const std::wstring* message;
    const std::wstring* default_text;
    std::optional<std::wstring> result;
};

INT_PTR CALLBACK prompt_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) noexcept {
    try {
        if (message == WM_INITDIALOG) {
            SetWindowLongPtrW(dialog, DWLP_USER, lparam);
            const auto* state = reinterpret_cast<PromptState*>(lparam);
            SetDlgItemTextW(dialog, kPromptMessageId, state->message->c_str());
            HWND edit = GetDlgItem(dialog, kPromptEditId);
            // The edit holds no more than OK returns, so nothing shown is lost;
            // the limit does not apply to text set by the program.
            SendMessageW(edit, EM_SETLIMITTEXT, kPromptTextLimit, 0);
            SetWindowTextW(edit, std::wstring(prompt_fitted_text(*state->default_text)).c_str());
            SendMessageW(edit, EM_SETSEL, 0, -1);
            SetFocus(edit);
            return FALSE; // the focus is set
        }
        if (message != WM_COMMAND) return FALSE;
        auto* state = reinterpret_cast<PromptState*>(GetWindowLongPtrW(dialog, DWLP_USER));
        switch (LOWORD(wparam)) {
        case IDOK: {
            std::wstring text(kPromptTextLimit + 1, L'\0');
            text.resize(
                GetDlgItemTextW(dialog, kPromptEditId, text.data(), static_cast<int>(text.size())));
            if (state) state->result = std::move(text);
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        case IDCANCEL:
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
    } catch (...) {
        log_exception("prompt dialog");
        EndDialog(dialog, IDCANCEL);
    }
    return FALSE;
}

} // namespace

int show_labelled_box(HWND owner, const std::wstring& text, const std::wstring& caption, UINT style,
                      const std::wstring& ok_label, const std::wstring& cancel_label) {
    if (ok_label.empty() && cancel_label.empty())
        return MessageBoxW(owner, text.c_str(), caption.c_str(), style);
    ButtonLabels labels{ok_label, cancel_label};
    LabelsInUse in_use(labels);
    UniqueHook hook(
        SetWindowsHookExW(WH_CALLWNDPROCRET, relabel_hook, nullptr, GetCurrentThreadId()));
    if (!hook) log_win32_failure(GetLastError(), "SetWindowsHookExW");
    return MessageBoxW(owner, text.c_str(), caption.c_str(), style);
}

std::optional<std::wstring> show_prompt(HWND owner, const std::wstring& caption,
                                        const std::wstring& message,
                                        const std::wstring& default_text,
                                        const std::wstring& ok_label,
                                        const std::wstring& cancel_label) {
    const std::vector<std::uint16_t> units = prompt_template(caption, ok_label, cancel_label);
    PromptState state{&message, &default_text, std::nullopt};
    const INT_PTR shown = DialogBoxIndirectParamW(
        GetModuleHandleW(nullptr), reinterpret_cast<LPCDLGTEMPLATEW>(units.data()), owner,
        prompt_proc, reinterpret_cast<LPARAM>(&state));
    if (shown == -1) log_win32_failure(GetLastError(), "DialogBoxIndirectParamW");
    return shown == IDOK ? std::move(state.result) : std::nullopt;
}

} // namespace zelkor::dialogs
