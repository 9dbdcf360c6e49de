#include "pages/dialogs/dialog_text.h"

#include "bridge/bridge_text.h"
#include "common/json_text.h"
#include "common/utf8.h"

namespace zelkor::dialogs {

std::string page_dialog_caption(std::string_view url, std::string_view app_title) {
    const std::string origin = bridge::page_origin(url);
    const std::size_t scheme_end = origin.find("://");
    const std::string host =
        scheme_end == std::string::npos ? std::string() : origin.substr(scheme_end + 3);
    return host.empty() ? std::string(app_title) : host;
}

DlgRequest dlg_request(const std::vector<std::string>& fields) {
    auto at = [&](std::size_t i) { return i < fields.size() ? fields[i] : std::string(); };
    const std::string kind = at(0);
    DlgRequest request;
    if (kind == "alert")
        request.kind = DlgKind::alert;
    else if (kind == "confirm")
        request.kind = DlgKind::confirm;
    else if (kind == "prompt")
        request.kind = DlgKind::prompt;
    else if (kind == "save")
        request.kind = DlgKind::save;
    else if (kind == "dir")
        request.kind = DlgKind::folder;
    else if (kind == "openmulti")
        request.kind = DlgKind::open_multi;
    request.second = at(1);
    request.third = at(2);
    request.fourth = at(3);
    request.fifth = at(4);
    return request;
}

std::string dlg_box_text(std::string_view message, std::string_view detail,
                         std::string_view app_title) {
    std::string text(message.empty() ? app_title : message);
    if (!detail.empty()) text.append("\n\n").append(detail);
    return text;
}

std::wstring prepared_label(std::string_view label, std::wstring_view fallback) {
    if (label.empty()) return std::wstring(fallback);
    std::wstring shown;
    for (const wchar_t c : to_utf16(label)) {
        shown += c;
        if (c == L'&') shown += L'&';
    }
    return shown;
}

std::string text_answer(const std::optional<std::string>& text) {
    return text ? json_string(*text) : "null";
}

std::string paths_answer(DlgKind kind, const std::vector<std::string>& paths) {
    if (paths.empty()) return "null";
    if (kind != DlgKind::open_multi) return json_string(paths.front());
    std::string array = "[";
    for (const std::string& path : paths) {
        if (array.size() > 1) array += ',';
        array += json_string(path);
    }
    return array + "]";
}

std::wstring_view prompt_fitted_text(std::wstring_view text) {
    if (text.size() <= kPromptTextLimit) return text;
    std::wstring_view fitted = text.substr(0, kPromptTextLimit);
    if (fitted.back() >= 0xD800 && fitted.back() <= 0xDBFF) fitted.remove_suffix(1);
    return fitted;
}

int prompt_button_width(std::size_t units) {
    const std::size_t width = 4 * units + 12;
    if (width >= 107) return 108;
    return width < 50 ? 50 : static_cast<int>(width);
}

namespace {

// Window and control styles, as the dialog manager reads them.
constexpr std::uint32_t kWsPopup = 0x80000000, kWsCaption = 0x00C00000, kWsSysMenu = 0x00080000;
constexpr std::uint32_t kDsModalFrame = 0x80, kDsSetFont = 0x40, kDsCenter = 0x0800;
constexpr std::uint32_t kWsChild = 0x40000000, kWsVisible = 0x10000000, kWsBorder = 0x00800000;
constexpr std::uint32_t kWsTabStop = 0x00010000, kEsAutoHScroll = 0x80, kBsDefPushButton = 1;
// Predefined control classes by atom.
constexpr std::uint16_t kButtonClass = 0x0080, kEditClass = 0x0081, kStaticClass = 0x0082;
constexpr std::uint16_t kIdOk = 1, kIdCancel = 2;

class TemplateWriter {
  public:
    void dword(std::uint32_t value) {
        word(static_cast<std::uint16_t>(value & 0xFFFF));
        word(static_cast<std::uint16_t>(value >> 16));
    }
    void word(std::uint16_t value) { units_.push_back(value); }
    void text(std::wstring_view text) {
        for (const wchar_t c : text)
            word(static_cast<std::uint16_t>(c));
        word(0);
    }
    void align_dword() {
        if (units_.size() % 2) word(0);
    }
    void item(std::uint32_t style, int x, int y, int cx, int cy, std::uint16_t id,
              std::uint16_t class_atom, std::wstring_view title) {
        align_dword();
        dword(kWsChild | kWsVisible | style);
        dword(0);
        for (const int v : {x, y, cx, cy})
            word(static_cast<std::uint16_t>(v));
        word(id);
        word(0xFFFF);
        word(class_atom);
        text(title);
        word(0); // no creation data
    }
    std::vector<std::uint16_t> take() { return std::move(units_); }

  private:
    std::vector<std::uint16_t> units_;
};

} // namespace

std::vector<std::uint16_t> prompt_template(std::wstring_view caption, std::wstring_view ok_label,
                                           std::wstring_view cancel_label) {
    const int ok_width = prompt_button_width(ok_label.size());
    const int cancel_width = prompt_button_width(cancel_label.size());
    TemplateWriter t;
    t.dword(kWsPopup | kWsCaption | kWsSysMenu | kDsModalFrame | kDsSetFont | kDsCenter);
    t.dword(0);
    t.word(4);
    for (const int v : {0, 0, 240, 78})
        t.word(static_cast<std::uint16_t>(v));
    t.word(0); // no menu
    t.word(0); // the dialog class
    t.text(caption);
    t.word(9);
    t.text(L"Segoe UI");
    t.item(0, 8, 8, 224, 18, kPromptMessageId, kStaticClass, L"");
    t.item(kWsBorder | kWsTabStop | kEsAutoHScroll, 8, 30, 224, 13, kPromptEditId, kEditClass, L"");
    t.item(kWsTabStop | kBsDefPushButton, 228 - ok_width - cancel_width, 56, ok_width, 14, kIdOk,
           kButtonClass, ok_label);
    t.item(kWsTabStop, 232 - cancel_width, 56, cancel_width, 14, kIdCancel, kButtonClass,
           cancel_label);
    return t.take();
}

std::optional<ButtonLayout> widened_buttons(const std::vector<ButtonSpan>& buttons,
                                            int client_width, int needed) {
    if (buttons.empty() || buttons.front().right - buttons.front().left >= needed)
        return std::nullopt;
    const int count = static_cast<int>(buttons.size());
    const int gap = count > 1 ? buttons[1].left - buttons[0].right : 0;
    const int last_right = buttons.back().right;
    const int right_margin = client_width - last_right;
    ButtonLayout layout;
    int left = last_right - gap - needed * count;
    if (left < right_margin) {
        layout.grow = right_margin - left;
        left = right_margin;
    }
    layout.width = needed;
    for (int i = 0; i < count; ++i)
        layout.lefts.push_back(left + i * (needed + gap));
    return layout;
}

AutoAnswer auto_answer(bool ok_mode, bool has_ok, bool has_cancel) {
    const bool first = ok_mode ? has_ok : has_cancel;
    const bool other = ok_mode ? has_cancel : has_ok;
    const int wanted = ok_mode ? 1 : 2, fallback = ok_mode ? 2 : 1;
    if (first) return {wanted, true};
    return {fallback, other};
}

} // namespace zelkor::dialogs
