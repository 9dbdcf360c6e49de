// Finding and answering dialog boxes ("#32770") from a test thread: message
// boxes, the prompt dialog and the common file dialog of the launcher's
// process (or of the test's own, where the dialog runs on its main thread).
// Boxes are modal, so the thread that opened one is inside it; these calls
// only send or post to the box and its controls.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "peer.h"

namespace peer {

// A visible dialog box of process `pid`, with that caption when one is given.
inline HWND find_dialog_box(DWORD pid, const wchar_t* caption = nullptr) {
    struct Search {
        DWORD pid;
        const wchar_t* caption;
        HWND found = nullptr;
    } search{pid, caption};
    EnumWindows(
        [](HWND window, LPARAM param) -> BOOL {
            auto* s = reinterpret_cast<Search*>(param);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            wchar_t text[256] = {};
            if (owner != s->pid || !IsWindowVisible(window) || !GetClassNameW(window, text, 256) ||
                std::wstring_view(text) != L"#32770")
                return TRUE;
            if (s->caption) {
                text[0] = L'\0';
                GetWindowTextW(window, text, 256);
                if (std::wstring_view(text) != s->caption) return TRUE;
            }
            s->found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

inline HWND wait_dialog_box(DWORD pid, const wchar_t* caption = nullptr,
                            Duration limit = kPatience) {
    HWND found = nullptr;
    wait_until([&] { return (found = find_dialog_box(pid, caption)) != nullptr; }, limit);
    return found;
}

inline bool wait_box_gone(HWND box) {
    return wait_until([&] { return !IsWindow(box) || !IsWindowVisible(box); });
}

// WM_GETTEXT, which the control's own thread answers.
inline std::wstring control_text(HWND control) {
    wchar_t text[1024] = {};
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(control, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text), SMTO_BLOCK, 5000,
                        &ignored);
    return text;
}

// Visible descendants of `parent` whose class is `window_class`, in z-order.
inline std::vector<HWND> controls_of_class(HWND parent, const wchar_t* window_class) {
    struct Search {
        const wchar_t* window_class;
        std::vector<HWND> found;
    } search{window_class, {}};
    EnumChildWindows(
        parent,
        [](HWND window, LPARAM param) -> BOOL {
            auto* s = reinterpret_cast<Search*>(param);
            wchar_t name[64] = {};
            if (IsWindowVisible(window) && GetClassNameW(window, name, 64) &&
                lstrcmpiW(name, s->window_class) == 0)
                s->found.push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The name the window's class was registered under, read from its class atom
// (class atoms share the user atom table with clipboard formats, so this works
// for another process's window too). A control made through an activation
// context that redirects it carries the assembly's version, as in
// "6.0.2600.2982!Button"; the system's own control is plain "Button".
inline std::wstring registered_class_name(HWND window) {
    const auto atom = static_cast<UINT>(GetClassLongW(window, GCW_ATOM));
    wchar_t name[256] = {};
    if (!atom || GetClipboardFormatNameW(atom, name, 256) <= 0) return {};
    return name;
}

// The texts of every static control: a message box's message is among them.
inline std::vector<std::wstring> static_texts(HWND box) {
    std::vector<std::wstring> texts;
    for (HWND control : controls_of_class(box, L"Static"))
        texts.push_back(control_text(control));
    return texts;
}

inline bool set_control_text(HWND control, const std::wstring& text) {
    DWORD_PTR ignored = 0;
    return SendMessageTimeoutW(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()),
                               SMTO_BLOCK, 5000, &ignored) != 0;
}

// As a click on the button with that id would: a posted WM_COMMAND.
inline bool press_button(HWND box, int id) {
    return PostMessageW(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                        reinterpret_cast<LPARAM>(GetDlgItem(box, id))) != 0;
}

// The items of a combo box, each read with CB_GETLBTEXT.
inline std::vector<std::wstring> combo_items(HWND combo) {
    std::vector<std::wstring> items;
    const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        wchar_t text[512] = {};
        if (SendMessageW(combo, CB_GETLBTEXTLEN, i, 0) < 512)
            SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
        items.push_back(text);
    }
    return items;
}

} // namespace peer
