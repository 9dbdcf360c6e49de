// NOTIFY's plain side: the request's fields, the toast XML with its buttons and
// reply box, the action scanner and string member reader, the activation
// events and the balloon texts.
#include <gtest/gtest.h>

#include "services/notifications/notify_text.h"

namespace zelkor::notifications {
namespace {

// A request of id "n" (GCC warns on braced requests that leave fields out).
NotifyRequest request(std::string title, std::string body = "", std::string subtitle = "",
                      bool sound = false, std::string actions = "") {
    return {"n", std::move(title), std::move(body), std::move(subtitle), sound, std::move(actions)};
}

TEST(Notifications, FieldsAreCutOnlyTheActionsUnescaped) {
    const NotifyRequest full =
        notify_request_of({"n1", "T\\t", "B\\n", "S", "1", "[{\"id\":\"a\\tb\"}]\\n"});
    EXPECT_EQ(full.id, "n1");
    EXPECT_EQ(full.title, "T\\t");
    EXPECT_EQ(full.body, "B\\n");
    EXPECT_EQ(full.subtitle, "S");
    EXPECT_TRUE(full.sound);
    EXPECT_EQ(full.actions, "[{\"id\":\"a\tb\"}]\n");

    const NotifyRequest short_one = notify_request_of({"n2", "only"});
    EXPECT_EQ(short_one.title, "only");
    EXPECT_EQ(short_one.body, "");
    EXPECT_EQ(short_one.subtitle, "");
    EXPECT_FALSE(short_one.sound);
    EXPECT_EQ(short_one.actions, "");

    for (const char* sound : {"", "0", "true", "1 ", "11"})
        EXPECT_FALSE(notify_request_of({"n", "t", "", "", sound}).sound) << sound;
}

TEST(Notifications, XmlEscapesTheFiveCharacters) {
    EXPECT_EQ(xml_escape("a&b<c>d\"e'f"), "a&amp;b&lt;c&gt;d&quot;e&apos;f");
    EXPECT_EQ(xml_escape("&amp;"), "&amp;amp;");
    EXPECT_EQ(xml_escape("plain \xc3\xa9 \t"), "plain \xc3\xa9 \t");
    EXPECT_EQ(xml_escape(""), "");
}

TEST(Notifications, ScannerFindsTopLevelObjects) {
    struct Row {
        const char* text;
        std::vector<std::string_view> objects;
    };
    const Row rows[] = {
        {"[{\"id\":\"a\"},{\"id\":\"b\"}]", {"{\"id\":\"a\"}", "{\"id\":\"b\"}"}},
        {"{\"a\":{\"b\":{}}} x {}", {"{\"a\":{\"b\":{}}}", "{}"}},
        // Braces inside strings, and escaped quotes inside strings, do not count.
        {"[{\"t\":\"}{\"},{\"t\":\"\\\"}\"}]", {"{\"t\":\"}{\"}", "{\"t\":\"\\\"}\"}"}},
        // A stray closing brace is ignored; an object never closed is none.
        {"}{\"id\":\"a\"}", {"{\"id\":\"a\"}"}},
        {"{\"id\":\"a\"", {}},
        {"[{\"id\":\"a\"}, {\"id\"", {"{\"id\":\"a\"}"}},
        // A backslash at the very end of an unfinished string.
        {"{\"a\\", {}},
        {"", {}},
        {"[1, 2, \"x\"]", {}},
    };
    for (const Row& r : rows)
        EXPECT_EQ(scan_action_objects(r.text), r.objects) << r.text;
}

TEST(Notifications, StringMemberReader) {
    struct Row {
        const char* object;
        const char* key;
        std::optional<std::string> value;
    };
    const Row rows[] = {
        {"{\"id\":\"b1\"}", "id", "b1"},
        {"{\"id\" : \t \"b1\"}", "id", "b1"},
        {"{\"title\":\"a\\nb\\tc\\rd\\\\e\\\"f\\/g\"}", "title", "a\nb\tc\rd\\e\"f/g"},
        {"{\"id\":\"\"}", "id", ""},
        {"{\"id\":7}", "id", std::nullopt},
        {"{\"id\":true}", "id", std::nullopt},
        {"{\"id\"}", "id", std::nullopt},
        {"{\"id\":\"open", "id", std::nullopt},
        {"{\"id\":\"ends in \\", "id", std::nullopt},
        {"{\"title\":\"x\"}", "id", std::nullopt},
        // Unquoted, or part of a longer key: not the key.
        {"{id:\"x\",\"idx\":\"y\"}", "id", std::nullopt},
        // The first occurrence wins, wherever it stands.
        {"{\"id\":\"a\",\"id\":\"b\"}", "id", "a"},
        {"{\"id\":5,\"id\":\"b\"}", "id", std::nullopt},
        {"{\"kind\":\"id\",\"x\":\"y\"}", "id", "y"},
        // Escaped quotes around a word are no key.
        {"{\"title\":\"\\\"id\\\"\",\"id\":\"b\"}", "id", "b"},
        {"{\"title\":\"the \\\"id\\\" is\"}", "id", std::nullopt},
        {"{\"note\":\"\\\"id\\\": \\\"x\"}", "id", std::nullopt},
    };
    for (const Row& r : rows)
        EXPECT_EQ(read_string_member(r.object, r.key), r.value) << r.object;
}

TEST(Notifications, ReplyButtonNeedsTrueAfterTheColon) {
    struct Row {
        const char* object;
        bool reply;
    };
    const Row rows[] = {
        {"{\"reply\":true}", true},
        {"{\"reply\" :\t true}", true},
        {"{\"reply\":truest}", true},
        {"{\"reply\":false}", false},
        {"{\"reply\":\"true\"}", false},
        {"{\"reply\"}", false},
        {"{\"id\":\"reply\"}", false},
        {"{\"reply\":\ntrue}", false},
        {"{}", false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(is_reply_button(r.object), r.reply) << r.object;
}

constexpr std::string_view kHead = "<toast><visual><binding template=\"ToastGeneric\">";
constexpr std::string_view kSilent = "<audio silent=\"true\"/>";

std::string toast(std::string_view texts, std::string_view rest) {
    return std::string(kHead) + std::string(texts) + "</binding></visual>" + std::string(rest) +
           "</toast>";
}

TEST(Notifications, ToastXml) {
    struct Row {
        const char* label;
        NotifyRequest request;
        std::string xml;
    };
    const Row rows[] = {
        {"title only", request("Hello"), toast("<text>Hello</text>", kSilent)},
        {"empty title still has its line", request(""), toast("<text></text>", kSilent)},
        {"sound", request("T", "", "", true), toast("<text>T</text>", "")},
        {"body then subtitle", request("T", "B", "S", true),
         toast("<text>T</text><text>B</text><text>S</text>", "")},
        {"subtitle without body", request("T", "", "S", true),
         toast("<text>T</text><text>S</text>", "")},
        {"escaped texts", request("a&b", "<b>\"q\"", "it's >", true),
         toast("<text>a&amp;b</text><text>&lt;b&gt;&quot;q&quot;</text>"
               "<text>it&apos;s &gt;</text>",
               "")},
        {"two buttons, the second a reply",
         request(
             "T", "", "", false,
             "[{\"id\":\"b1\",\"title\":\"Open\"},"
             "{\"id\":\"b2\",\"title\":\"Answer\",\"reply\":true,\"placeholder\":\"Type here\"}]"),
         toast("<text>T</text>",
               "<actions><input id=\"reply\" type=\"text\" placeHolderContent=\"Type here\"/>"
               "<action content=\"Open\" arguments=\"action:b1\"/>"
               "<action content=\"Answer\" arguments=\"action:b2\" hint-inputId=\"reply\"/>"
               "</actions>" +
                   std::string(kSilent))},
        {"numeric id skipped, missing title is the id",
         request("T", "", "", true, "[{\"id\":3,\"title\":\"x\"},{\"id\":\"go\"}]"),
         toast("<text>T</text>",
               "<actions><action content=\"go\" arguments=\"action:go\"/></actions>")},
        {"one input for two reply buttons, placeholder of the first",
         request("T", "", "", true,
                 "[{\"id\":\"r1\",\"reply\":true},{\"id\":\"r2\",\"reply\":true,\"placeholder\":"
                 "\"p\"}]"),
         toast("<text>T</text>",
               "<actions><input id=\"reply\" type=\"text\" placeHolderContent=\"\"/>"
               "<action content=\"r1\" arguments=\"action:r1\" hint-inputId=\"reply\"/>"
               "<action content=\"r2\" arguments=\"action:r2\" hint-inputId=\"reply\"/>"
               "</actions>")},
        {"escaped button texts",
         request("T", "", "", true,
                 "[{\"id\":\"a&\\\"b\",\"title\":\"<x>\",\"reply\":true,\"placeholder\":\"'p'\"}]"),
         toast("<text>T</text>",
               "<actions><input id=\"reply\" type=\"text\" placeHolderContent=\"&apos;p&apos;\"/>"
               "<action content=\"&lt;x&gt;\" arguments=\"action:a&amp;&quot;b\" "
               "hint-inputId=\"reply\"/></actions>")},
        {"actions that yield nothing", request("T", "", "", true, "[{\"title\":\"no id\"}, 5]"),
         toast("<text>T</text>", "")},
    };
    for (const Row& r : rows)
        EXPECT_EQ(toast_xml(r.request), r.xml) << r.label;
}

// The toast schema takes at most five actions: the first five buttons with an
// id are kept, and a reply box only for a kept reply button.
TEST(Notifications, ToastKeepsTheFirstFiveButtons) {
    auto buttons = [](int count, int reply_at) {
        std::string json = "[{\"title\":\"no id\"}";
        for (int i = 1; i <= count; ++i) {
            json += ",{\"id\":\"b" + std::to_string(i) + "\"";
            if (i == reply_at) json += ",\"reply\":true";
            json += "}";
        }
        return json + "]";
    };
    auto action = [](int i) {
        return "<action content=\"b" + std::to_string(i) + "\" arguments=\"action:b" +
               std::to_string(i) + "\"/>";
    };
    const struct {
        int count, reply_at;
        std::size_t kept, dropped;
        bool input;
    } cases[] = {
        {5, 0, 5, 0, false}, {6, 0, 5, 1, false},
        {9, 0, 5, 4, false}, {7, 6, 5, 2, false}, // the reply button is beyond the fifth
        {7, 5, 5, 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " buttons, reply at " << c.reply_at);
        const ToastActions got = toast_actions(buttons(c.count, c.reply_at));
        ASSERT_EQ(got.actions.size(), c.kept);
        EXPECT_EQ(got.dropped, c.dropped);
        EXPECT_EQ(!got.input.empty(), c.input);
        for (std::size_t i = 0; i < c.kept; ++i) {
            if (int(i) + 1 != c.reply_at) {
                EXPECT_EQ(got.actions[i], action(int(i) + 1));
            }
        }
        const std::string xml = toast_xml(request("T", "", "", true, buttons(c.count, c.reply_at)));
        std::size_t in_xml = 0;
        for (std::size_t at = xml.find("<action "); at != std::string::npos;
             at = xml.find("<action ", at + 1))
            ++in_xml;
        EXPECT_EQ(in_xml, c.kept) << xml;
        EXPECT_EQ(xml.find("action:b6"), std::string::npos) << xml;
    }
}

TEST(Notifications, ActivationLines) {
    struct Row {
        const char* arguments;
        const char* reply;
        const char* line;
    };
    const Row rows[] = {
        {"", "", "NOTIFYCLICK n1"},
        {"open", "ignored", "NOTIFYCLICK n1"},
        {"Action:b2", "", "NOTIFYCLICK n1"},
        {"action:b2", "Hi", "NOTIFYACTION n1\tb2\tHi"},
        {"action:b1", "", "NOTIFYACTION n1\tb1\t"},
        {"action:", "", "NOTIFYACTION n1\t\t"},
        {"action:b2", "two\nlines", "NOTIFYACTION n1\tb2\ttwo\\nlines"},
        {"action:b2", "a\\b\tc\rd", "NOTIFYACTION n1\tb2\ta\\\\b\\tc\\rd"},
        {"action:action:x", "", "NOTIFYACTION n1\taction:x\t"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(activation_line("n1", r.arguments, r.reply), r.line) << r.arguments;
}

TEST(Notifications, BalloonTexts) {
    struct Row {
        const char* label;
        NotifyRequest request;
        std::wstring info, title;
        std::uint32_t flags;
    };
    const std::string long_body(300, 'b');
    const std::string long_title(70, 't');
    const Row rows[] = {
        {"subtitle first", request("T", "Body", "Sub", false), L"Sub\nBody", L"T", 0x11},
        {"body alone, with sound", request("T", "Body", "", true), L"Body", L"T", 0x1},
        {"subtitle without body", request("T", "", "Sub", true), L"Sub\n", L"T", 0x1},
        {"cuts", request(long_title, long_body, "", true), std::wstring(255, L'b'),
         std::wstring(63, L't'), 0x1},
        {"cut counts UTF-16 units",
         request("\xc3\xa9", std::string(100, 'x') + std::string(200, 'y'), "\xe2\x82\xac", false),
         L"\u20ac\n" + std::wstring(100, L'x') + std::wstring(153, L'y'), L"\u00e9", 0x11},
    };
    for (const Row& r : rows) {
        const BalloonTexts texts = balloon_texts(r.request);
        EXPECT_EQ(texts.info, r.info) << r.label;
        EXPECT_EQ(texts.title, r.title) << r.label;
        EXPECT_EQ(texts.flags, r.flags) << r.label;
    }
}

TEST(Notifications, CutNeverSplitsASurrogatePair) {
    // U+1F600 is the pair D83D DE00.
    std::wstring text(62, L'a');
    text += static_cast<wchar_t>(0xD83D);
    text += static_cast<wchar_t>(0xDE00);
    EXPECT_EQ(cut_utf16(text, 63), std::wstring(62, L'a'));
    EXPECT_EQ(cut_utf16(text, 64), text);
    EXPECT_EQ(cut_utf16(text, 10), std::wstring(10, L'a'));
    EXPECT_EQ(cut_utf16(L"", 5), L"");
    EXPECT_EQ(cut_utf16(text, 0), L"");
    const std::string emoji_title = std::string(62, 'a') + "\xf0\x9f\x98\x80";
    EXPECT_EQ(balloon_texts(request(emoji_title)).title, std::wstring(62, L'a'));
}

} // namespace
} // namespace zelkor::notifications
