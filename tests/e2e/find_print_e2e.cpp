// Find in page, print and PDF through the real launcher: the test plays the
// runtime on the wire, the stand-in runs no script but reports what the
// launcher asks of each webview and completes script runs with the results
// the test queued.
#include "app_with_standin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "common/json_text.h"
#include "scripts/page_scripts.h"

namespace {

using namespace peer::standin;

// The launcher's own answer when a find gives no value: an empty term, a null or failed script
// run, or no page to search. An object that the script itself returns with found false is passed
// on as it is and does not equal this text.
const std::string kNotFound = R"({"found":false})";

// `arguments` brings its own parentheses, so find_call(R"("t",false,true)") is the whole call as
// ExecuteScript must receive it. The tests compare complete script texts, not fragments.
std::string find_call(const std::string& arguments) {
    return std::string(zelkor::scripts::find_script()) + arguments;
}

std::vector<std::string> sorted(std::vector<std::string> texts) {
    std::sort(texts.begin(), texts.end());
    return texts;
}

// The result travels as a quoted string, not as a bare object: sequence 8 with {"a":1} gives
// window.__zelkResolve(8,true,"{\"a\":1}").
std::string resolve_script(int sequence, const std::string& json) {
    return "window.__zelkResolve(" + std::to_string(sequence) + ",true," +
           zelkor::json_string(json) + ")";
}

// The path as the wire carries it: backslashes escaped.
std::string wire_path(const std::wstring& path) {
    std::string out;
    for (const char c : peer::narrow(path)) {
        if (c == '\\') out += '\\';
        out += c;
    }
    return out;
}

// Takes the plain path. json_string does the escaping for the reply, so a path that went through
// wire_path would end up escaped twice.
std::string pdf_saved(const std::wstring& path) {
    return R"({"ok":true,"path":)" + zelkor::json_string(peer::narrow(path)) + "}";
}

// The print was started but its completion reported failure, as for a file in a folder that does
// not exist.
const std::string kPdfFailed = R"({"ok":false,"error":"pdf failed"})";
// The PrintToPdf call itself was refused.
const std::string kPdfFailedToStart = R"({"ok":false,"error":"pdf failed to start"})";
// Also the answer when there is no webview to ask: an unknown window id or an app without a main
// window gets this same text, whatever the runtime's version.
const std::string kPdfTooOld = R"({"ok":false,"error":"WebView2 runtime too old for PrintToPdf"})";

struct FindPrintApp : peer::AppWithStandin {
    FindPrintApp() : AppWithStandin("find-print") {}

    void start(std::map<std::string, std::string> env = {}, bool main_window = true) {
        // A fatal assertion only leaves the function it fails in, so every level wraps the call
        // again. Without that a test would carry on with an app that never started.
        ASSERT_NO_FATAL_FAILURE(AppWithStandin::start(
            {.title = L"Find test", .env = std::move(env), .main_window = main_window}));
        collect_wire();
        ASSERT_NO_FATAL_FAILURE(wait_started_light());
    }

    // The next ExecuteScript of `subject` that has a completion gets this result.
    void queue_result(const std::string& subject, const std::string& json) {
        queue(subject, {subject, "script-result", json}, "script-result");
    }
    // The failing counterpart of queue_result: `hr` is the error as hexadecimal text, such as
    // 0x80004005, and no value comes with it.
    void queue_error(const std::string& subject, const std::string& hr) {
        queue(subject, {subject, "script-error", hr}, "script-error");
    }

    // Opens a secondary window and answers its stand-in subject once its page
    // has been navigated.
    std::string open_window(const std::string& id) {
        // Taken before the command is sent, so that the waits below cannot match the controller or
        // the navigation of a window opened earlier.
        const std::size_t mark = log.settled_size();
        send("WINOPEN " + id);
        const auto created =
            log.wait_for({"env", "CreateCoreWebView2Controller"}, peer::kPatience, mark);
        // Field 2 names the new webview and may be absent, so it is checked before it is
        // dereferenced. Failure gives an empty subject, which callers have to test for.
        if (!created || created->size() < 3 || !(*created)[2]) return {};
        const std::string subject = *(*created)[2];
        if (!log.wait_for({subject, "Navigate"}, peer::kPatience, mark)) return {};
        return subject;
    }

    // The scripts `subject` ran from `from` on, once there are `count`.
    std::vector<std::string> scripts(const std::string& subject, std::size_t from,
                                     std::size_t count) {
        // Field 2 holds the script text. This waits for scripts that should come; to show that no
        // others ran, use all_scripts_settled.
        return field_texts(log.wait_count({subject, "ExecuteScript"}, count, from), 2);
    }
    // Every script run from `from` on, as "subject script", once the stand-in
    // has reported all it did before now.
    std::vector<std::string> all_scripts_settled(std::size_t from) {
        log.settled_size();
        std::vector<std::string> out;
        // The star takes in every subject, so the runs of all windows form one list in log order,
        // with entries such as "w1 window.print()".
        for (const auto& line : log.matching({"*", "ExecuteScript"}, from))
            out.push_back(text_of(line[0]) + " " + text_of(line.size() > 2 ? line[2] : ""));
        return out;
    }

  private:
    void queue(const std::string& subject, const std::vector<std::string>& line,
               const std::string& kind) {
        // Counted before injecting: with one entry of this kind already reported, the wait is for
        // the second, and the old report cannot pass for the new one.
        const std::size_t queued = log.matching({subject, "queued", kind}).size();
        ASSERT_TRUE(control.inject(line));
        ASSERT_EQ(log.wait_count({subject, "queued", kind}, queued + 1).size(), queued + 1)
            << log.text();
    }
};

TEST(FindInPage, TheRuntimeGetsWhatTheFindScriptReturns) {
    FindPrintApp a;
    ASSERT_NO_FATAL_FAILURE(a.start());
    const std::size_t mark = a.log.settled_size();
    const std::string three = R"({"found":true,"matches":3,"activeMatch":1})";
    const std::string one = R"({"found":true,"matches":1,"activeMatch":1})";
    ASSERT_NO_FATAL_FAILURE(a.queue_result("w1", three));
    ASSERT_NO_FATAL_FAILURE(a.queue_result("w1", one));
    // Each completion answers the call id it was made for.
    a.send("FIND q42 t");
    // The two flags reach the script in swapped order: the first becomes the last argument and the
    // second the middle one, so 0 and 1 give true,false. Left out, as in the line before, the
    // first counts as true and the second as false, which gives false,true.
    a.send("FIND q43 Q \"x\"\t0\t1");
    EXPECT_TRUE(a.lines.wait_for("GOT 42 " + three)) << a.lines.text();
    EXPECT_TRUE(a.lines.wait_for("GOT 43 " + one)) << a.lines.text();
    EXPECT_EQ(a.scripts("w1", mark, 2),
              (std::vector<std::string>{find_call(R"("t",false,true))"),
                                        find_call(R"("Q \"x\"",true,false))")}));
}

TEST(FindInPage, NoTermOrNoValueIsNotFound) {
    FindPrintApp a;
    ASSERT_NO_FATAL_FAILURE(a.start());
    const std::size_t mark = a.log.settled_size();
    // Empty terms are answered without running anything.
    a.send("FIND q1 ");
    // The term ends at the first tab, so it is empty here although flags follow.
    a.send("FIND q2 \t0\t1");
    EXPECT_TRUE(a.lines.wait_for("GOT 1 " + kNotFound)) << a.lines.text();
    EXPECT_TRUE(a.lines.wait_for("GOT 2 " + kNotFound)) << a.lines.text();
    // Both answers are back by now, so a script run by either find would show up in the settled
    // log.
    EXPECT_TRUE(a.all_scripts_settled(mark).empty()) << a.log.text(mark);

    // The three ways a run can end without a match: a null value, a failed run, and an object that
    // says so. The first two become kNotFound, while the object keeps its zero counts.
    ASSERT_NO_FATAL_FAILURE(a.queue_result("w1", "null"));
    ASSERT_NO_FATAL_FAILURE(a.queue_error("w1", "0x80004005"));
    ASSERT_NO_FATAL_FAILURE(a.queue_result("w1", R"({"found":false,"matches":0,"activeMatch":0})"));
    a.send("FIND q3 gone");
    a.send("FIND q4 broken");
    a.send("FIND q5 absent");
    EXPECT_TRUE(a.lines.wait_for("GOT 3 " + kNotFound)) << a.lines.text();
    EXPECT_TRUE(a.lines.wait_for("GOT 4 " + kNotFound)) << a.lines.text();
    EXPECT_TRUE(a.lines.wait_for("GOT 5 {\"found\":false,\"matches\":0,\"activeMatch\":0}"))
        << a.lines.text();
    // Still counted from the mark at the top, so the three runs belong to q3, q4 and q5, and the
    // two empty terms have added none.
    EXPECT_EQ(a.all_scripts_settled(mark).size(), 3u) << a.log.text(mark);
}

// The form of the id decides where the answer goes: q9 comes back on the wire as GOT 9, side:3 as
// a resolve script in that window, and the bare id of 32 characters as an onReply script in the
// main page.
TEST(FindInPage, EachCallIdFormGetsItsAnswerWhereItWaits) {
    FindPrintApp a;
    ASSERT_NO_FATAL_FAILURE(a.start());
    const std::string side = a.open_window("side");
    ASSERT_FALSE(side.empty()) << a.log.text();
    const std::size_t mark = a.log.settled_size();
    const std::string main_result = R"({"found":true,"matches":2,"activeMatch":2})";
    const std::string side_result = R"({"found":true,"matches":5,"activeMatch":4})";
    const std::string engine_result = R"({"found":true,"matches":1,"activeMatch":0})";
    const std::string engine_call = std::string(32, 'e');
    // Results are queued by webview. The two for w1 go to its finds in the order sent, main:7 and
    // then the bare id, and the side window draws on its own.
    ASSERT_NO_FATAL_FAILURE(a.queue_result("w1", main_result));
    ASSERT_NO_FATAL_FAILURE(a.queue_result("w1", engine_result));
    ASSERT_NO_FATAL_FAILURE(a.queue_result(side, side_result));

    a.send("FIND main:7 t");
    a.send("FIND " + engine_call + " u\t1\t1");
    a.send("FIND side:3 t\t0");
    a.send("STOPFIND side:4");
    a.send("STOPFIND q9");
    // Not a find: an ordinary return value for main:8 uses the same resolve script, so it is one
    // of the six that w1 runs.
    a.send("RET main:8 0 {\"a\":1}");
    EXPECT_TRUE(a.lines.wait_for("GOT 9 true")) << a.lines.text();
    // A find's answer comes with its completion, which may run after the later
    // commands: only the set of scripts is fixed.
    EXPECT_EQ(sorted(a.scripts("w1", mark, 6)),
              sorted({find_call(R"("t",false,true))"), find_call(R"("u",true,true))"),
                      "getSelection().removeAllRanges()", resolve_script(8, R"({"a":1})"),
                      resolve_script(7, main_result),
                      "window.__webview__.onReply(\"" + engine_call + "\", 0, " +
                          zelkor::json_quote(engine_result) + ")"}))
        << a.log.text(mark);
    // The find, the stop and one resolve for each. A stop has no result of its own and is answered
    // with true.
    EXPECT_EQ(sorted(a.scripts(side, mark, 4)),
              sorted({find_call(R"("t",false,false))"), "getSelection().removeAllRanges()",
                      resolve_script(4, "true"), resolve_script(3, side_result)}))
        << a.log.text(mark);
}

TEST(FindInPage, AWindowWhoseBrowserIsStillComingIsNotSearched) {
    FindPrintApp a;
    ASSERT_NO_FATAL_FAILURE(a.start());
    // The UI thread meets WINOPEN and FIND before the browser can arrive.
    ASSERT_NO_FATAL_FAILURE(a.hold_ui("late"));
    const std::size_t mark = a.log.settled_size();
    a.send("WINOPEN late");
    a.send("FIND late:1 t");
    // Both lines must have been read before the UI thread is let go. Otherwise FIND could arrive
    // after the browser and be searched like any other.
    ASSERT_NO_FATAL_FAILURE(a.reader_barrier("late-read"));
    ASSERT_NO_FATAL_FAILURE(a.release_ui("late"));
    const auto created =
        a.log.wait_for({"env", "CreateCoreWebView2Controller"}, peer::kPatience, mark);
    ASSERT_TRUE(created && created->size() > 2 && (*created)[2]) << a.log.text(mark);
    const std::string late = *(*created)[2];
    // The answer waits for the page like any script sent to the window.
    EXPECT_EQ(a.scripts(late, mark, 1), (std::vector<std::string>{resolve_script(1, kNotFound)}))
        << a.log.text(mark);
    // The single run is the resolve checked above, so the find script ran neither in the late
    // window nor in the main one.
    EXPECT_EQ(a.all_scripts_settled(mark).size(), 1u) << a.log.text(mark);
}

TEST(FindInPage, WithoutAMainWindowNothingIsSearched) {
    FindPrintApp a;
    ASSERT_NO_FATAL_FAILURE(a.start({}, false));
    a.send("FIND q5 t");
    a.send("STOPFIND q6");
    // An id of a window that does not exist leaves no page to answer in, so nothing comes back for
    // it.
    a.send("STOPFIND nowhere:2");
    a.send("PRINT");
    a.send("PRINT@*");
    a.send("PDF r8 C:\\\\nothing.pdf");
    // A closing command with an answer: once GOT 7 is in, the lines before it have been handled
    // and the count below is final.
    a.send("STOPFIND q7");
    EXPECT_TRUE(a.lines.wait_for("GOT 5 " + kNotFound)) << a.lines.text();
    EXPECT_TRUE(a.lines.wait_for("GOT 6 true")) << a.lines.text();
    EXPECT_TRUE(a.lines.wait_for("GOT r8 " + kPdfTooOld)) << a.lines.text();
    EXPECT_TRUE(a.lines.wait_for("GOT 7 true")) << a.lines.text();
    // The answers to q5, q6, r8 and q7. Both PRINT forms and nowhere:2 send none.
    EXPECT_EQ(a.lines.starting_with("GOT ").size(), 4u) << a.lines.text();
}

TEST(Print, EveryWindowInIdOrder) {
    FindPrintApp a;
    ASSERT_NO_FATAL_FAILURE(a.start());
    // Opened in the other order than their ids sort in.
    const std::string b = a.open_window("b");
    // Ids compare as text, so a10 sorts before a9.
    const std::string a10 = a.open_window("a10");
    const std::string a9 = a.open_window("a9");
    ASSERT_FALSE(b.empty() || a10.empty() || a9.empty()) << a.log.text();
    const std::size_t mark = a.log.settled_size();
    a.send("PRINT@*");
    a.send("PRINT@a9");
    a.send("PRINT@nobody");
    a.send("PRINT");
    a.send("STOPFIND q1");
    ASSERT_TRUE(a.lines.wait_for("GOT 1 true")) << a.lines.text();
    const std::string print = " window.print()";
    // The star prints the main window first and the others by id: w1, a10, a9, b. Then come the
    // single prints for a9 and for no id, which means the main window; PRINT@nobody leaves no
    // trace.
    EXPECT_EQ(
        a.all_scripts_settled(mark),
        (std::vector<std::string>{"w1" + print, a10 + print, a9 + print, b + print, a9 + print,
                                  "w1" + print, "w1 getSelection().removeAllRanges()"}))
        << a.log.text(mark);
}

TEST(Pdf, PagesAreSavedWhereTheRuntimeSays) {
    FindPrintApp a;
    ASSERT_NO_FATAL_FAILURE(a.start());
    const std::string side = a.open_window("side");
    ASSERT_FALSE(side.empty()) << a.log.text();
    const std::wstring folder = peer::scratch_folder("find-print-pdf");
    // The blanks and the accented letter show that the path runs to the end of the line and
    // survives the conversions on its way to the file system.
    const std::wstring main_pdf = folder + L"main page \u00e9.pdf";
    const std::wstring side_pdf = folder + L"side.pdf";
    const std::wstring empty_id_pdf = folder + L"empty id.pdf";
    // The test does not create the subfolder, so this print can start but not finish.
    const std::wstring missing = folder + L"missing\\lost.pdf";
    const std::size_t mark = a.log.settled_size();

    struct Row {
        std::string line;
        std::string reply;
    };
    // No @, an empty id and `main` all mean the main window. Only the side window has to be named,
    // and an unknown id reaches no webview.
    const Row rows[] = {
        {"PDF r1 " + wire_path(main_pdf), "GOT r1 " + pdf_saved(main_pdf)},
        {"PDF@side r2 " + wire_path(side_pdf), "GOT r2 " + pdf_saved(side_pdf)},
        {"PDF@ r3 " + wire_path(empty_id_pdf), "GOT r3 " + pdf_saved(empty_id_pdf)},
        {"PDF@main r4 " + wire_path(missing), "GOT r4 " + kPdfFailed},
        {"PDF@nobody r5 " + wire_path(folder + L"nobody.pdf"), "GOT r5 " + kPdfTooOld},
    };
    // All outstanding at once: each completion answers its own reply id.
    for (const Row& r : rows)
        a.send(r.line);
    for (const Row& r : rows)
        EXPECT_TRUE(a.lines.wait_for(r.reply)) << r.line << "\n" << a.lines.text();

    // A PDF file begins with these bytes, so this checks that content was written and not just
    // that success was reported.
    for (const auto& path : {main_pdf, side_pdf, empty_id_pdf})
        EXPECT_TRUE(peer::read_file(path).starts_with("%PDF-")) << peer::narrow(path);
    EXPECT_FALSE(peer::file_exists(missing));
    EXPECT_FALSE(peer::file_exists(folder + L"nobody.pdf"));
    // The unescaped path, and no print settings.
    EXPECT_EQ(a.log.matching({"w1", "PrintToPdf"}, mark),
              (std::vector<Fields>{{"w1", "PrintToPdf", peer::narrow(main_pdf), "0"},
                                   {"w1", "PrintToPdf", peer::narrow(empty_id_pdf), "0"},
                                   {"w1", "PrintToPdf", peer::narrow(missing), "0"}}))
        << a.log.text(mark);
    // The side window's print is logged under its own subject, which is why the list for w1 holds
    // only r1, r3 and r4.
    EXPECT_EQ(a.log.matching({side, "PrintToPdf"}, mark),
              (std::vector<Fields>{{side, "PrintToPdf", peer::narrow(side_pdf), "0"}}))
        << a.log.text(mark);
}

// Runtimes without PrintToPdf, and one that refuses the call.
TEST(Pdf, RuntimesThatCannotPrintSayWhy) {
    struct Row {
        const char* variable;
        const char* value;
        std::string first_reply;
        bool printed_after; // a second PDF succeeds
    };
    // In the first row the function is absent, so both requests get the same refusal. In the
    // second only the first call fails, and the next one must work again.
    const Row rows[] = {
        {"ZELKOR_STANDIN_WEBVIEW_VERSION", "6", kPdfTooOld, false},
        {"ZELKOR_STANDIN_FAIL_PRINT_TO_PDF", "1:0x80070005", kPdfFailedToStart, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.variable) + "=" + r.value);
        FindPrintApp a;
        // Each row needs a new app, since the switch travels in the environment the process is
        // started with.
        ASSERT_NO_FATAL_FAILURE(a.start({{r.variable, r.value}}));
        const std::wstring folder = peer::scratch_folder("find-print-old");
        const std::wstring first = folder + L"first.pdf", second = folder + L"second.pdf";
        a.send("PDF r1 " + wire_path(first));
        a.send("PDF r2 " + wire_path(second));
        EXPECT_TRUE(a.lines.wait_for("GOT r1 " + r.first_reply)) << a.lines.text();
        EXPECT_TRUE(
            a.lines.wait_for("GOT r2 " + (r.printed_after ? pdf_saved(second) : r.first_reply)))
            << a.lines.text();
        EXPECT_FALSE(peer::file_exists(first));
        EXPECT_EQ(peer::file_exists(second), r.printed_after);
    }
}

} // namespace
