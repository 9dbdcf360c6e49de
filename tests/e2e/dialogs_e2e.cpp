// Dialogs through the real launcher: page dialogs the stand-in raises
// (captions, texts, owners, what the page gets back), DLG boxes, prompts and
// file pickers answered on the wire, and the unattended answerer. The dialogs
// are modal in the launcher, so the test finds each box by caption and
// answers it with WM_COMMAND as a click would.
#include <gtest/gtest.h>

#include <set>

#include "app_with_standin.h"
#include "dialog_driver.h"

using namespace peer;
using namespace peer::standin;

namespace {

// The main window's title, and also the caption expected on boxes that have no host to show: DLG
// message boxes, prompts, and page dialogs from a file: address.
constexpr const wchar_t* kTitle = L"Dialogs test";

// Builds the JSON string a reply should hold by escaping only backslashes and quotes, which is
// enough for the paths used here: C:\a.md becomes "C:\\a.md" with its quotes. Control characters
// are not escaped, so a text holding a tab or a newline would not give valid JSON.
std::string json_text(const std::wstring& text) {
    std::string out = "\"";
    for (const char c : narrow(text)) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    return out + "\"";
}

// Matches a whole text, not a part of one, so an extra line or a missing detail in a box makes the
// check fail.
bool has_text(const std::vector<std::wstring>& texts, const std::wstring& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

struct App : AppWithStandin {
    App() : AppWithStandin("dialogs") {}
    void start(std::map<std::string, std::string> env = {}) {
        ASSERT_NO_FATAL_FAILURE(AppWithStandin::start(
            {.page = L"https://app.test/", .title = kTitle, .size = L"700x500", .env = env}));
        collect_wire();
        ASSERT_NO_FATAL_FAILURE(wait_started_light());
    }
    // A null caption asks for a box without naming its caption, as the file picker test does.
    HWND box(const wchar_t* caption = nullptr) { return wait_dialog_box(launcher->pid(), caption); }
    HWND main_window() { return launcher->wait_window(L"webview", kTitle); }
    // Raises a page dialog on `view`; the stand-in's summary of it once the
    // handler returned ("accepted=<0/1> result=<text or ->").
    bool raise(const std::string& view, const std::vector<std::string>& dialog) {
        std::vector<std::string> line{view, "script-dialog"};
        line.insert(line.end(), dialog.begin(), dialog.end());
        return control.inject(line);
    }
    // Call it after the box was answered, since the report comes once the handler has returned.
    // Fields 4 and 5 of the log entry are joined by a space, as in "accepted=1 result=Alice". A
    // missing or short entry gives the log's text instead, so the caller's comparison fails and
    // shows what happened.
    std::string outcome(const std::string& view, std::size_t from) {
        const auto raised = log.wait_for({view, "raised", "ScriptDialogOpening"}, kPatience, from);
        if (!raised || raised->size() < 6) return "(not raised)\n" + log.text(from);
        return text_of((*raised)[4]) + " " + text_of((*raised)[5]);
    }
    // Sends a DLG line and answers the box it opens with `button`.
    std::string dlg(const std::string& line, const wchar_t* caption, int button,
                    std::vector<std::wstring>* texts = nullptr) {
        // Taken before the line is sent, so that a quick reply still lies after this position.
        const std::size_t from = lines.size();
        send(line);
        HWND shown = box(caption);
        if (!shown) return "(no box)";
        // The texts have to be read while the box is open; the button press below ends it.
        if (texts) *texts = static_texts(shown);
        press_button(shown, button);
        return reply(line, from);
    }
    // The reply to the "q" + digits call id of a DLG line.
    std::string reply(const std::string& line, std::size_t from) {
        // The wire answers with the digits alone. For "DLG q12 confirm" the search from position 4
        // finds the space at 7, so two characters from position 5 give "12" and the reply starts
        // with "GOT 12 ". The space that ends the prefix keeps call 1 from matching the reply to
        // call 12.
        const std::string id = line.substr(5, line.find(' ', 4) - 5);
        const std::string prefix = "GOT " + id + " ";
        std::vector<std::string> got;
        // Each poll stores its matches in `got`, so the lines that ended the wait are still there
        // to take the reply from.
        wait_until([&] { return !(got = lines.starting_with(prefix, from)).empty(); });
        return got.empty() ? "(no reply)\n" + lines.text() : got.front().substr(prefix.size());
    }
};

// Runs one page dialog at a time through its whole course: raise it, find the box by the expected
// caption, check its text and owner, press a button, then read what the page was told.
TEST(ScriptDialogs, CaptionsTextsAndAnswers) {
    App a;
    ASSERT_NO_FATAL_FAILURE(a.start());
    // WebView2 raises ScriptDialogOpening only while its own script dialogs are turned off, so
    // every case below depends on this setting.
    EXPECT_TRUE(a.log.wait_for({"w1", "put_AreDefaultScriptDialogsEnabled", "0"})) << a.log.text();
    // The caption is the page's host. Port 8443 stays in it, while 443 is dropped as the default
    // of https, and a file: address without a host falls back to the window title. A beforeunload
    // dialog has a fixed caption and uses a standard text when the page gives none.
    const struct {
        const char *kind, *uri, *message;
        const wchar_t *caption, *text;
        int button;
        const char* outcome;
    } cases[] = {
        {"confirm", "https://h:8443/p", "Proceed?", L"h:8443", L"Proceed?", IDOK,
         "accepted=1 result=-"},
        {"confirm", "https://h:443/p", "Proceed?", L"h", L"Proceed?", IDCANCEL,
         "accepted=0 result=-"},
        {"confirm", "file:///C:/app/index.html", "Proceed?", kTitle, L"Proceed?", IDOK,
         "accepted=1 result=-"},
        {"alert", "https://h/", "Saved", L"h", L"Saved", IDOK, "accepted=1 result=-"},
        {"beforeunload", "https://h/", "", L"Leave this page?",
         L"Changes you made may not be saved.", IDOK, "accepted=1 result=-"},
        {"beforeunload", "https://h/", "Unsaved work", L"Leave this page?", L"Unsaved work",
         IDCANCEL, "accepted=0 result=-"},
    };
    const HWND main = a.main_window();
    for (const auto& c : cases) {
        const std::size_t from = a.log.size();
        // This returns while the dialog is still open, which lets the same thread go on to find
        // the box and press its button.
        ASSERT_TRUE(a.raise("w1", {c.kind, c.uri, c.message}));
        const HWND box = a.box(c.caption);
        ASSERT_NE(box, nullptr) << c.kind << " " << c.uri << "\n" << a.log.text(from);
        EXPECT_TRUE(has_text(static_texts(box), c.text)) << c.kind << " " << c.uri;
        // The owner is the window that a modal box disables and stays in front of, so it has to be
        // the one showing the page.
        EXPECT_EQ(GetWindow(box, GW_OWNER), main) << c.kind << " " << c.uri;
        press_button(box, c.button);
        EXPECT_EQ(a.outcome("w1", from), c.outcome) << c.kind << " " << c.uri;
    }
    a.quit();
}

// Separates three answers: typed text, an empty text that was confirmed ("result=" with nothing
// after it), and a cancel, where no result is set at all ("result=-").
TEST(ScriptDialogs, PromptAnswersOnlyWhenConfirmed) {
    App a;
    ASSERT_NO_FATAL_FAILURE(a.start());
    const struct {
        const wchar_t* type;
        int button;
        const char* outcome;
    } cases[] = {
        {L"Alice", IDOK, "accepted=1 result=Alice"},
        {L"", IDOK, "accepted=1 result="},
        {L"Alice", IDCANCEL, "accepted=0 result=-"},
    };
    for (const auto& c : cases) {
        const std::size_t from = a.log.size();
        ASSERT_TRUE(a.raise("w1", {"prompt", "https://h/", "Your name?", "Bob"}));
        // Unlike a confirm from the same address, which is captioned "h", a page prompt carries
        // the window title.
        const HWND box = a.box(kTitle);
        ASSERT_NE(box, nullptr) << a.log.text(from);
        // In the prompt box, control 100 holds the message and control 101 is the edit field,
        // filled with the page's default text.
        EXPECT_EQ(control_text(GetDlgItem(box, 100)), L"Your name?");
        EXPECT_EQ(control_text(GetDlgItem(box, 101)), L"Bob");
        // Replaces the default "Bob", so a result of "Alice" can only come from the field. In the
        // cancelled case the typed text must be dropped.
        set_control_text(GetDlgItem(box, 101), c.type);
        press_button(box, c.button);
        EXPECT_EQ(a.outcome("w1", from), c.outcome) << narrow(c.type) << " " << c.button;
        const bool accepted = c.button == IDOK;
        // Counts the calls themselves: confirming makes each exactly once, and cancelling makes
        // neither, even though text was typed.
        EXPECT_EQ(a.log.matching({"w1", "Accept"}, from).size(), accepted ? 1u : 0u);
        EXPECT_EQ(a.log.matching({"w1", "put_ResultText", narrow(c.type)}, from).size(),
                  accepted ? 1u : 0u);
    }
    a.quit();
}

TEST(ScriptDialogs, SecondaryWindowsOwnTheirDialogsAndGetAnswers) {
    App a;
    ASSERT_NO_FATAL_FAILURE(a.start());
    a.send("WINOPEN side");
    const HWND side = a.wait_secondary(L"side");
    ASSERT_NE(side, nullptr);
    // The window can be on the screen before its webview is set up. Both this setting and the
    // event handler must be in place before a dialog is raised in w2.
    ASSERT_TRUE(a.log.wait_for({"w2", "put_AreDefaultScriptDialogsEnabled", "0"})) << a.log.text();
    ASSERT_TRUE(a.log.wait_for({"w2", "add_ScriptDialogOpening"})) << a.log.text();
    std::size_t from = a.log.size();
    ASSERT_TRUE(a.raise("w2", {"confirm", "https://side.test/", "Close?"}));
    const HWND box = a.box(L"side.test");
    ASSERT_NE(box, nullptr) << a.log.text(from);
    EXPECT_EQ(GetWindow(box, GW_OWNER), side);
    press_button(box, IDOK);
    EXPECT_EQ(a.outcome("w2", from), "accepted=1 result=-");
    // A DLG answered to a page call of that window resolves it there.
    from = a.log.size();
    const std::size_t wire_from = a.lines.size();
    // The call id names a window and a call number in its page. The answer therefore comes back as
    // a script run in w2 that resolves call 4, with the reply "true" passed as a string.
    a.send("DLG side:4 confirm\tSure?");
    const HWND dlg = a.box(kTitle);
    ASSERT_NE(dlg, nullptr);
    press_button(dlg, IDOK);
    EXPECT_TRUE(a.log.wait_for({"w2", "ExecuteScript", "window.__zelkResolve(4,true,\"true\")"},
                               kPatience, from))
        << a.log.text(from);
    // Checked once the script has run: the answer goes to the page instead of the wire, not to
    // both.
    EXPECT_TRUE(a.lines.starting_with("GOT", wire_from).empty()) << a.lines.text();
    a.quit();
}

// The fields after the kind are message, detail, OK label and Cancel label, separated by tabs.
// Message and detail are shown with a blank line between them, and a box with neither shows the
// window title as its text.
TEST(Dlg, MessageBoxesAnswerOnTheWire) {
    App a;
    ASSERT_NO_FATAL_FAILURE(a.start());
    const struct {
        const char* line;
        int button;
        const wchar_t* text;
        const char* reply;
    } cases[] = {
        {"DLG q1 alert", IDOK, kTitle, "true"},
        {"DLG q2 alert\tSaved\tAll 3 files", IDOK, L"Saved\n\nAll 3 files", "true"},
        {"DLG q3 confirm\tDelete?", IDOK, L"Delete?", "true"},
        {"DLG q4 confirm\tDelete?", IDCANCEL, L"Delete?", "false"},
        {"DLG q5 confirm\t\t\tGo\tStop", IDCANCEL, kTitle, "false"},
    };
    for (const auto& c : cases) {
        std::vector<std::wstring> texts;
        EXPECT_EQ(a.dlg(c.line, kTitle, c.button, &texts), c.reply) << c.line;
        EXPECT_TRUE(has_text(texts, c.text)) << c.line;
    }
    a.quit();
}

// Compares a box with long labels against a standard one asking the same question, so the width
// checks hold whatever font and scale the display uses.
TEST(Dlg, ConfirmLabelsFitTheirButtons) {
    App a;
    ASSERT_NO_FATAL_FAILURE(a.start());
    // The standard box first, to compare.
    a.send("DLG q1 confirm\tReplace the files?");
    HWND box = a.box(kTitle);
    ASSERT_NE(box, nullptr);
    RECT plain_ok{}, plain_box{};
    GetWindowRect(GetDlgItem(box, IDOK), &plain_ok);
    GetWindowRect(box, &plain_box);
    press_button(box, IDCANCEL);
    // Both boxes have the same caption, so the search for the second could find the first if it
    // were still closing.
    ASSERT_TRUE(wait_box_gone(box));

    const std::size_t from = a.lines.size();
    a.send("DLG q2 confirm\tReplace the files?\t\tYes, replace every one of them now\tKeep A&B");
    box = a.box(kTitle);
    ASSERT_NE(box, nullptr);
    HWND ok = GetDlgItem(box, IDOK), cancel = GetDlgItem(box, IDCANCEL);
    EXPECT_EQ(control_text(ok), L"Yes, replace every one of them now");
    // A single & in a button's text marks the next letter as its access key. Doubled, it is drawn
    // as a plain &.
    EXPECT_EQ(control_text(cancel), L"Keep A&&B");
    RECT ok_rect{}, cancel_rect{}, box_rect{};
    GetWindowRect(ok, &ok_rect);
    GetWindowRect(cancel, &cancel_rect);
    GetWindowRect(box, &box_rect);
    const LONG width = ok_rect.right - ok_rect.left;
    // Both buttons take the same width, although the Cancel label is much shorter.
    EXPECT_EQ(cancel_rect.right - cancel_rect.left, width);
    EXPECT_GT(width, plain_ok.right - plain_ok.left);
    // 34 characters do not fit in less than 3 pixels each.
    EXPECT_GT(width, 34 * 3);
    // The wider buttons must not overlap or stick out: OK lies left of Cancel, both lie inside the
    // box, and the box itself has grown.
    EXPECT_LT(ok_rect.right, cancel_rect.left);
    EXPECT_GT(ok_rect.left, box_rect.left);
    EXPECT_LT(cancel_rect.right, box_rect.right);
    EXPECT_GT(box_rect.right - box_rect.left, plain_box.right - plain_box.left);
    // GetPropW gives null when a window has no property of this name, so the launcher must have
    // stored a value on the box.
    EXPECT_NE(GetPropW(box, L"zelkor.msgbox.width"), nullptr);
    press_button(box, IDOK);
    EXPECT_EQ(a.reply("DLG q2 ", from), "true");
    a.quit();
}

// The reply is JSON, which keeps a confirmed empty text ("") apart from a cancel (a bare null). A
// quote in the typed text comes back escaped.
TEST(Dlg, PromptAnswersTheTextOrNull) {
    App a;
    ASSERT_NO_FATAL_FAILURE(a.start());
    // The last case leaves message and default text empty and labels the OK button: the window
    // title stands in for the message, the field starts empty, and A&B is doubled as on the
    // message boxes.
    const struct {
        const char* line;
        const wchar_t *message, *shown, *ok_label, *type;
        int button;
        const char* reply;
    } cases[] = {
        {"DLG q1 prompt\tName?\tBob", L"Name?", L"Bob", L"OK", L"Alice", IDOK, "\"Alice\""},
        {"DLG q2 prompt\tName?\tBob", L"Name?", L"Bob", L"OK", L"", IDOK, "\"\""},
        {"DLG q3 prompt\tName?\tBob", L"Name?", L"Bob", L"OK", L"Alice", IDCANCEL, "null"},
        {"DLG q4 prompt\t\t\tA&B", kTitle, L"", L"A&&B", L"x\"y", IDOK, "\"x\\\"y\""},
    };
    for (const auto& c : cases) {
        const std::size_t from = a.lines.size();
        a.send(c.line);
        const HWND box = a.box(kTitle);
        ASSERT_NE(box, nullptr) << c.line;
        EXPECT_EQ(control_text(GetDlgItem(box, 100)), c.message) << c.line;
        EXPECT_EQ(control_text(GetDlgItem(box, 101)), c.shown) << c.line;
        EXPECT_EQ(control_text(GetDlgItem(box, IDOK)), c.ok_label) << c.line;
        set_control_text(GetDlgItem(box, 101), c.type);
        press_button(box, c.button);
        EXPECT_EQ(a.reply(c.line, from), c.reply) << c.line;
    }
    a.quit();
}

// The launcher's manifest asks for the version 6 common controls, so the
// controls of its boxes come from that assembly's classes, whose registered
// names carry its version ("6.0.2600.2982!Button"), not from the system's own.
TEST(Dlg, BoxesAndPromptUseVersionSixControls) {
    App a;
    ASSERT_NO_FATAL_FAILURE(a.start());
    const struct {
        const char* line;
        // A set, so the two buttons of a confirm or a prompt count as one class.
        std::set<std::wstring> classes;
    } cases[] = {
        {"DLG q1 alert\tSaved", {L"Button", L"Static"}},
        {"DLG q2 confirm\tReplace?\t\tReplace them all\tKeep", {L"Button", L"Static"}},
        {"DLG q3 prompt\tName?\tBob", {L"Button", L"Edit", L"Static"}},
    };
    for (const auto& c : cases) {
        const std::size_t from = a.lines.size();
        a.send(c.line);
        const HWND box = a.box(kTitle);
        ASSERT_NE(box, nullptr) << c.line;
        std::set<std::wstring> seen;
        // Walks the direct children of the box: the first child, then each next sibling until
        // there is none.
        for (HWND control = GetWindow(box, GW_CHILD); control;
             control = GetWindow(control, GW_HWNDNEXT)) {
            // GetClassNameW gives the plain name, such as "Button", even for a control of the
            // versioned class. Only the registered name tells which assembly it came from.
            wchar_t base[64] = {};
            GetClassNameW(control, base, 64);
            const std::wstring registered = registered_class_name(control);
            seen.insert(base);
            const std::wstring suffix = L"!" + std::wstring(base);
            EXPECT_TRUE(registered.starts_with(L"6.") && registered.ends_with(suffix))
                << c.line << ": a " << narrow(base) << " of class \"" << narrow(registered) << "\"";
        }
        EXPECT_EQ(seen, c.classes) << c.line;
        press_button(box, IDCANCEL);
        EXPECT_NE(a.reply(c.line, from), "(no reply)") << c.line;
        ASSERT_TRUE(wait_box_gone(box)) << c.line;
    }
    a.quit();
}

// The common file dialog: the test types into its name field and presses
// Open or Save.
struct FileCase {
    std::string line;
    std::wstring type; // empty: cancel
    std::string reply;
};

// Covers each kind of picker with a choice and, for open, save and openmulti, a cancel, which
// answers null.
TEST(Dlg, FilePickersAnswerPathsOrNull) {
    const std::wstring folder = scratch_folder("dialogs-files");
    // The Open cases name files that exist. The Save case names one that does not, so no question
    // about replacing it gets in the way.
    ASSERT_TRUE(write_file(folder + L"a.md", "a") && write_file(folder + L"b.md", "b"));
    // The folder path ends in a separator, which the picker's answer leaves out.
    const std::wstring dir = folder.substr(0, folder.size() - 1);
    App a;
    ASSERT_NO_FATAL_FAILURE(a.start());
    // Saving "report" with the types md,txt adds the first of them and answers report.md.
    // openmulti answers an array even for a single file, and takes several names typed in quotes
    // with spaces between. An unknown kind behaves like open.
    const FileCase cases[] = {
        {"DLG q1 open\tmd,txt", folder + L"a.md", json_text(folder + L"a.md")},
        {"DLG q2 open\tmd,txt", L"", "null"},
        {"DLG q3 dir", dir, json_text(dir)},
        {"DLG q4 save\tmd,txt\tnotes", folder + L"report", json_text(folder + L"report.md")},
        {"DLG q5 save\tmd,txt", L"", "null"},
        {"DLG q6 openmulti\tmd", folder + L"b.md", "[" + json_text(folder + L"b.md") + "]"},
        {"DLG q9 openmulti\tmd", L"\"" + folder + L"a.md\" \"" + folder + L"b.md\"",
         "[" + json_text(folder + L"a.md") + "," + json_text(folder + L"b.md") + "]"},
        {"DLG q7 openmulti\tmd", L"", "null"},
        {"DLG q8 whatever", folder + L"a.md", json_text(folder + L"a.md")},
    };
    for (const FileCase& c : cases) {
        const std::size_t from = a.lines.size();
        a.send(c.line);
        const HWND box = a.box();
        ASSERT_NE(box, nullptr) << c.line;
        // The first edit control is taken as the name field. The check below also guards front(),
        // which must not be called on an empty list.
        const auto edits = controls_of_class(box, L"Edit");
        ASSERT_FALSE(edits.empty()) << c.line;
        // Only the Save box is checked for its starting name, the third field of the line or empty
        // without one, and for its list of types.
        if (c.line.find("save") != std::string::npos) {
            EXPECT_EQ(control_text(edits.front()),
                      c.line.find("notes") != std::string::npos ? L"notes" : L"")
                << c.line;
            // Pools the items of every combo box in the dialog, so the test need not know which of
            // them lists the file types.
            std::vector<std::wstring> types;
            for (HWND combo : controls_of_class(box, L"ComboBox"))
                for (const std::wstring& item : combo_items(combo))
                    types.push_back(item);
            EXPECT_TRUE(has_text(types, L"*.md;*.txt")) << c.line;
            EXPECT_TRUE(has_text(types, L"All files")) << c.line;
        }
        if (c.type.empty()) {
            press_button(box, IDCANCEL);
        } else {
            set_control_text(edits.front(), c.type);
            press_button(box, IDOK);
        }
        EXPECT_EQ(a.reply(c.line, from), c.reply) << c.line;
        // The next picker is searched for without a caption, so a box still closing could be taken
        // for it.
        ASSERT_TRUE(wait_box_gone(box)) << c.line;
    }
    a.quit();
}

// No button is pressed here: with ZELKOR_TEST_AUTODLG set, the launcher has to answer DLG boxes
// and page dialogs itself. The value is matched by case, so "OK" answers like "cancel". Each value
// needs a launcher of its own because it is passed in the environment at the start.
TEST(AutoDialogs, AnswerEveryBoxByTheSetting) {
    const struct {
        const char* value;
        const char* dlg_reply;
        const char* page_outcome;
    } cases[] = {
        {"ok", "true", "accepted=1 result=-"},
        {"cancel", "false", "accepted=0 result=-"},
        {"OK", "false", "accepted=0 result=-"},
    };
    for (const auto& c : cases) {
        App a;
        ASSERT_NO_FATAL_FAILURE(a.start({{"ZELKOR_TEST_AUTODLG", c.value}}));
        const std::size_t from = a.lines.size();
        a.send("DLG q1 confirm\tSure?");
        EXPECT_EQ(a.reply("DLG q1 ", from), c.dlg_reply) << c.value;
        const std::size_t log_from = a.log.size();
        ASSERT_TRUE(a.raise("w1", {"confirm", "https://h/", "Sure?"}));
        EXPECT_EQ(a.outcome("w1", log_from), c.page_outcome) << c.value;
        a.quit();
    }
}

} // namespace
