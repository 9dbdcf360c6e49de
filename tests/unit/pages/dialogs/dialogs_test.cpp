// The plain rules of the dialogs area: captions, DLG fields and answers,
// labels, the prompt template and its button widths, the widening of message
// box buttons and the unattended answerer's choice.
#include <gtest/gtest.h>

#include "pages/dialogs/dialog_text.h"

using namespace zelkor::dialogs;

namespace {

TEST(DialogText, CaptionIsTheOriginWithoutItsScheme) {
    const struct {
        const char* url;
        const char* caption;
    } cases[] = {
        {"https://h:8443/page", "h:8443"},
        {"https://h:443/page", "h"},
        {"https://h/page?q#f", "h"},
        {"http://h:80/", "h"},
        {"http://h:8080/", "h:8080"},
        {"https://[::1]:9000/", "[::1]:9000"},
        {"https://pay.bank.example:pw@evil.example/", "evil.example"},
        {"https://user@h:8443/", "h:8443"},
        {"file:///C:/app/index.html", "App"},
        {"about:blank", "App"},
        {"", "App"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(page_dialog_caption(c.url, "App"), c.caption) << c.url;
}

TEST(DialogText, DlgFieldsByKind) {
    const struct {
        std::vector<std::string> fields;
        DlgKind kind;
    } cases[] = {
        {{"alert"}, DlgKind::alert},   {{"confirm", "m"}, DlgKind::confirm},
        {{"prompt"}, DlgKind::prompt}, {{"save", "md,txt"}, DlgKind::save},
        {{"dir"}, DlgKind::folder},    {{"openmulti"}, DlgKind::open_multi},
        {{"open"}, DlgKind::open},     {{"Alert"}, DlgKind::open},
        {{"whatever"}, DlgKind::open}, {{}, DlgKind::open},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dlg_request(c.fields).kind, c.kind) << (c.fields.empty() ? "" : c.fields[0]);
    const DlgRequest full = dlg_request({"confirm", "m", "d", "ok", "no", "extra"});
    EXPECT_EQ(full.second, "m");
    EXPECT_EQ(full.third, "d");
    EXPECT_EQ(full.fourth, "ok");
    EXPECT_EQ(full.fifth, "no");
    const DlgRequest short_one = dlg_request({"confirm", "m"});
    EXPECT_EQ(short_one.third + short_one.fourth + short_one.fifth, "");
}

TEST(DialogText, BoxTextFallsBackToTheTitleAndAddsTheDetail) {
    EXPECT_EQ(dlg_box_text("", "", "App"), "App");
    EXPECT_EQ(dlg_box_text("Sure?", "", "App"), "Sure?");
    EXPECT_EQ(dlg_box_text("Sure?", "It cannot be undone", "App"), "Sure?\n\nIt cannot be undone");
    EXPECT_EQ(dlg_box_text("", "detail", "App"), "App\n\ndetail");
}

TEST(DialogText, LabelsShowAmpersandsLiterally) {
    EXPECT_EQ(prepared_label("A&B", L"OK"), L"A&&B");
    EXPECT_EQ(prepared_label("&&", L"OK"), L"&&&&");
    EXPECT_EQ(prepared_label("", L"OK"), L"OK");
    EXPECT_EQ(prepared_label("", L""), L"");
    EXPECT_EQ(prepared_label("\xC3\xA9t\xC3\xA9", L""), L"\u00e9t\u00e9");
}

TEST(DialogText, Answers) {
    EXPECT_EQ(bool_answer(true), "true");
    EXPECT_EQ(bool_answer(false), "false");
    EXPECT_EQ(text_answer(std::nullopt), "null");
    EXPECT_EQ(text_answer(std::string()), "\"\"");
    EXPECT_EQ(text_answer(std::string("a\"b")), "\"a\\\"b\"");
    EXPECT_EQ(paths_answer(DlgKind::open, {}), "null");
    EXPECT_EQ(paths_answer(DlgKind::open_multi, {}), "null");
    EXPECT_EQ(paths_answer(DlgKind::save, {"C:\\a.md"}), "\"C:\\\\a.md\"");
    EXPECT_EQ(paths_answer(DlgKind::open_multi, {"C:\\a", "C:\\b"}), "[\"C:\\\\a\",\"C:\\\\b\"]");
    EXPECT_EQ(paths_answer(DlgKind::open_multi, {"C:\\a"}), "[\"C:\\\\a\"]");
}

TEST(DialogText, PromptTextFitsItsLimitWithoutSplittingAPair) {
    // As UTF-16 units, whatever the width of wchar_t.
    const std::wstring face{wchar_t{0xD83D}, wchar_t{0xDE00}};
    const std::wstring x2045(kPromptTextLimit - 2, L'x');
    const struct {
        std::wstring text;
        std::size_t kept;
    } cases[] = {
        {L"", 0},
        {L"Bob", 3},
        {x2045 + L"xx", kPromptTextLimit},
        {x2045 + L"xxx", kPromptTextLimit},
        {x2045 + face, kPromptTextLimit},
        {x2045 + L"x" + face, kPromptTextLimit - 1},
        {x2045 + L"x" + face + L"tail", kPromptTextLimit - 1},
        {std::wstring(5000, L'y'), kPromptTextLimit},
    };
    for (const auto& c : cases) {
        const std::wstring_view fitted = prompt_fitted_text(c.text);
        EXPECT_EQ(fitted.size(), c.kept) << c.text.size();
        EXPECT_EQ(fitted, std::wstring_view(c.text).substr(0, c.kept)) << c.text.size();
    }
}

TEST(DialogText, PromptButtonWidths) {
    const struct {
        std::size_t units;
        int width;
    } cases[] = {{0, 50}, {2, 50}, {9, 50}, {10, 52}, {23, 104}, {24, 108}, {25, 108}, {500, 108}};
    for (const auto& c : cases)
        EXPECT_EQ(prompt_button_width(c.units), c.width) << c.units;
}

// Reads the template the way the dialog manager does.
struct TemplateReader {
    const std::vector<std::uint16_t>& units;
    std::size_t at = 0;
    std::uint16_t word() { return units.at(at++); }
    std::uint32_t dword() {
        const std::uint32_t low = word();
        return low | (static_cast<std::uint32_t>(word()) << 16);
    }
    std::wstring text() {
        std::wstring out;
        while (const std::uint16_t c = word())
            out += static_cast<wchar_t>(c);
        return out;
    }
    void align() { at += at % 2; }
};

struct Item {
    std::uint32_t style;
    int x, y, cx, cy;
    std::uint16_t id, class_atom;
    std::wstring text;
};

struct Header {
    std::uint32_t style, ex_style;
    int count, x, y, cx, cy, menu, window_class;
    std::wstring caption;
    int points;
    std::wstring font;
};

std::vector<Item> read_template(const std::vector<std::uint16_t>& units, Header& h) {
    TemplateReader r{units};
    h.style = r.dword();
    h.ex_style = r.dword();
    h.count = r.word();
    h.x = r.word();
    h.y = r.word();
    h.cx = r.word();
    h.cy = r.word();
    h.menu = r.word();
    h.window_class = r.word();
    h.caption = r.text();
    h.points = r.word();
    h.font = r.text();
    std::vector<Item> items;
    for (int i = 0; i < h.count; ++i) {
        r.align();
        Item item{};
        item.style = r.dword();
        EXPECT_EQ(r.dword(), 0u);
        item.x = r.word();
        item.y = r.word();
        item.cx = r.word();
        item.cy = r.word();
        item.id = r.word();
        EXPECT_EQ(r.word(), 0xFFFF);
        item.class_atom = r.word();
        item.text = r.text();
        EXPECT_EQ(r.word(), 0); // creation data
        items.push_back(item);
    }
    EXPECT_EQ(r.at, units.size());
    return items;
}

TEST(DialogText, PromptTemplateLayout) {
    const std::uint32_t child = 0x40000000u | 0x10000000u;
    const struct {
        const wchar_t *ok, *cancel;
        int ok_width, cancel_width;
    } cases[] = {
        {L"OK", L"Cancel", 50, 50},
        {L"Go ahead now", L"Cancel", 60, 50},
        {L"A much longer confirmation label", L"No", 108, 50},
    };
    for (const auto& c : cases) {
        Header h{};
        const std::vector<Item> items = read_template(prompt_template(L"App", c.ok, c.cancel), h);
        EXPECT_EQ(h.style, 0x80000000u | 0x00C00000u | 0x00080000u | 0x80u | 0x40u | 0x0800u);
        EXPECT_EQ(h.ex_style, 0u);
        EXPECT_EQ((std::vector<int>{h.count, h.x, h.y, h.cx, h.cy, h.menu, h.window_class}),
                  (std::vector<int>{4, 0, 0, 240, 78, 0, 0}));
        EXPECT_EQ(h.caption, L"App");
        EXPECT_EQ(h.points, 9);
        EXPECT_EQ(h.font, L"Segoe UI");
        const Item want[] = {
            {child, 8, 8, 224, 18, 100, 0x82, L""},
            {child | 0x00800000u | 0x00010000u | 0x80u, 8, 30, 224, 13, 101, 0x81, L""},
            {child | 0x00010000u | 1u, 228 - c.ok_width - c.cancel_width, 56, c.ok_width, 14, 1,
             0x80, c.ok},
            {child | 0x00010000u, 232 - c.cancel_width, 56, c.cancel_width, 14, 2, 0x80, c.cancel},
        };
        ASSERT_EQ(items.size(), 4u);
        for (std::size_t i = 0; i < 4; ++i) {
            const Item &got = items[i], &w = want[i];
            EXPECT_EQ(got.style, w.style) << w.id;
            EXPECT_EQ((std::vector<int>{got.x, got.y, got.cx, got.cy, got.id, got.class_atom}),
                      (std::vector<int>{w.x, w.y, w.cx, w.cy, w.id, w.class_atom}))
                << c.ok << " item " << w.id;
            EXPECT_EQ(got.text, w.text);
        }
    }
}

TEST(DialogText, WideningMessageBoxButtons) {
    const struct {
        const char* name;
        std::vector<ButtonSpan> buttons;
        int client, needed;
        std::optional<ButtonLayout> want;
    } cases[] = {
        {"wide enough", {{100, 175}, {181, 256}}, 300, 75, std::nullopt},
        {"grows in place", {{100, 175}, {181, 256}}, 300, 90, ButtonLayout{0, {70, 166}, 90}},
        {"widens the box", {{100, 175}, {181, 256}}, 300, 200, ButtonLayout{194, {44, 250}, 200}},
        {"one button", {{120, 195}}, 300, 90, ButtonLayout{0, {105}, 90}},
        {"one button, box widens", {{120, 195}}, 300, 250, ButtonLayout{160, {105}, 250}},
    };
    for (const auto& c : cases) {
        const auto got = widened_buttons(c.buttons, c.client, c.needed);
        ASSERT_EQ(got.has_value(), c.want.has_value()) << c.name;
        if (!got) continue;
        EXPECT_EQ(got->grow, c.want->grow) << c.name;
        EXPECT_EQ(got->lefts, c.want->lefts) << c.name;
        EXPECT_EQ(got->width, c.want->width) << c.name;
        // The buttons keep the gap and end up with equal margins on both sides.
        if (got->grow > 0) {
            const int right = got->lefts.back() + got->width;
            EXPECT_EQ(c.client + got->grow - right, got->lefts.front()) << c.name;
        }
    }
    EXPECT_FALSE(widened_buttons({}, 300, 100));
}

TEST(DialogText, UnattendedAnswers) {
    const struct {
        bool ok_mode, has_ok, has_cancel;
        int id;
        bool press;
    } cases[] = {
        {true, true, true, 1, true},   {true, false, true, 2, true},
        {true, true, false, 1, true},  {true, false, false, 2, false},
        {false, true, true, 2, true},  {false, true, false, 1, true},
        {false, false, true, 2, true}, {false, false, false, 1, false},
    };
    for (const auto& c : cases) {
        const AutoAnswer got = auto_answer(c.ok_mode, c.has_ok, c.has_cancel);
        EXPECT_EQ(got.press, c.press) << c.ok_mode << c.has_ok << c.has_cancel;
        if (c.press) {
            EXPECT_EQ(got.id, c.id) << c.ok_mode << c.has_ok << c.has_cancel;
        }
    }
}

} // namespace
