// Downloads through the real launcher: the stand-in raises DownloadStarting on
// a webview and then drives the download (bytes, state, interrupt reason); the
// test checks what the launcher answered on the event (cancel, handled, the
// target path) and the DOWNLOAD events on the wire, and finds the files in the
// prefix's Downloads folder, which the Wine set-up makes a real folder.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <string>

#include "app_with_standin.h"
#include "dialog_driver.h"

using namespace peer;
using namespace peer::standin;

namespace {

std::wstring downloads_folder() {
    PWSTR path = nullptr;
    std::wstring folder;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Downloads, 0, nullptr, &path))) folder = path;
    CoTaskMemFree(path);
    return folder;
}

// Backslashes doubled, as JSON writes them (the paths here hold no other
// character JSON escapes).
std::string json_path(const std::string& path) {
    std::string out;
    for (char c : path) {
        out += c;
        if (c == '\\') out += '\\';
    }
    return out;
}

// The DOWNLOAD line of download `id`; `path` empty for null, `tail` the
// members after "state".
std::string event(int id, const std::string& url, const std::string& filename,
                  const std::string& path, const std::string& state, const std::string& tail = "") {
    return "DOWNLOAD {\"id\":" + std::to_string(id) + ",\"url\":\"" + url + "\",\"filename\":\"" +
           filename + "\",\"path\":" + (path.empty() ? "null" : "\"" + json_path(path) + "\"") +
           ",\"state\":\"" + state + "\"" + tail + "}";
}

struct App : AppWithStandin {
    App() : AppWithStandin("downloads") {}
    // `policy` empty: ZELKOR_DOWNLOADS unset.
    void start(const std::string& policy, std::map<std::string, std::string> env = {},
               const std::wstring& page = L"https://app.test/") {
        AppOptions options{.page = page, .title = L"Downloads test", .size = L"700x500"};
        options.env = std::move(env);
        if (policy.empty())
            options.unset.push_back("ZELKOR_DOWNLOADS");
        else
            options.env["ZELKOR_DOWNLOADS"] = policy;
        ASSERT_NO_FATAL_FAILURE(AppWithStandin::start(options));
        collect_wire();
        ASSERT_NO_FATAL_FAILURE(wait_started_light());
    }
    // Injects `line` on `view` and waits for the stand-in's "raised <event>"
    // report; its fields after the event name joined by spaces ("1 cancel=0
    // ..."), or what was missing.
    std::string raise(const std::string& view, std::vector<std::string> line,
                      const std::string& raised) {
        const std::size_t from = log.size();
        line.insert(line.begin(), view);
        if (!control.inject(line)) return "(not injected)";
        const auto report = log.wait_for({view, "raised", raised}, kPatience, from);
        if (!report) return "(not raised)\n" + log.text(from);
        std::string out;
        for (std::size_t i = 3; i < report->size(); ++i)
            out += (i > 3 ? " " : "") + text_of((*report)[i]);
        return out;
    }
    std::string download(const std::string& view, const std::string& uri,
                         const std::string& proposed, const std::string& total = "0") {
        return raise(view, {"download-starting", uri, proposed, "application/octet-stream", total},
                     "DownloadStarting");
    }
    std::string progress(const std::string& view, const std::string& bytes) {
        return raise(view, {"download-progress", bytes}, "BytesReceivedChanged");
    }
    std::string state(const std::string& view, const std::string& state,
                      const std::string& reason = "0") {
        return raise(view, {"download-state", state, reason}, "StateChanged");
    }
    // Waits for `line` on the wire; true when it came.
    bool sent(const std::string& line) { return lines.wait_for(line); }
};

// Files the tests put into the Downloads folder, removed before and after.
class DownloadsFolder {
  public:
    explicit DownloadsFolder(std::vector<std::wstring> names)
        : folder_(downloads_folder()), names_(std::move(names)) {
        clear();
    }
    ~DownloadsFolder() { clear(); }
    const std::wstring& path() const { return folder_; }
    std::string path_of(const std::wstring& name) const { return narrow(folder_ + L"\\" + name); }
    bool exists(const std::wstring& name) const {
        return GetFileAttributesW((folder_ + L"\\" + name).c_str()) != INVALID_FILE_ATTRIBUTES;
    }
    bool create(const std::wstring& name) const {
        const HANDLE file = CreateFileW((folder_ + L"\\" + name).c_str(), GENERIC_WRITE, 0, nullptr,
                                        CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) return false;
        CloseHandle(file);
        return true;
    }

  private:
    void clear() {
        for (const auto& name : names_)
            DeleteFileW((folder_ + L"\\" + name).c_str());
    }
    std::wstring folder_;
    std::vector<std::wstring> names_;
};

constexpr const char* kReportUrl = "https://files.test/get?f=report.pdf";

TEST(Downloads, DenyCancelsEachDownloadWithOneDeniedEvent) {
    App a;
    ASSERT_NO_FATAL_FAILURE(a.start("deny"));
    const std::string proposed = "C:\\users\\someone\\Downloads\\report.pdf";
    EXPECT_EQ(a.download("w1", kReportUrl, proposed), "1 cancel=1 handled=1 path=" + proposed);
    EXPECT_TRUE(a.sent(event(1, kReportUrl, "report.pdf", "", "denied"))) << a.lines.text();
    // Lines come in order: once the second download's event is there, every
    // line about the first one is too.
    EXPECT_EQ(a.download("w1", "https://files.test/x", "C:\\dl\\"),
              "1 cancel=1 handled=1 path=C:\\dl\\");
    EXPECT_TRUE(a.sent(event(2, "https://files.test/x", "download", "", "denied")))
        << a.lines.text();
    EXPECT_EQ(a.lines.containing("DOWNLOAD {\"id\":1,").size(), 1u) << a.lines.text();
    a.quit();
}

TEST(Downloads, AutomaticTargetsAFreeNameInTheDownloadsFolder) {
    DownloadsFolder folder({L"report.pdf", L"report (2).pdf", L"name", L"name (2)"});
    ASSERT_FALSE(folder.path().empty());
    App a;
    ASSERT_NO_FATAL_FAILURE(a.start(""));
    const std::string first = folder.path_of(L"report.pdf");
    const std::string second = folder.path_of(L"report (2).pdf");

    // The runtime's own proposal names the file; the folder is the launcher's.
    EXPECT_EQ(a.download("w1", kReportUrl, "C:\\elsewhere\\report.pdf"),
              "1 cancel=0 handled=1 path=" + first);
    EXPECT_TRUE(a.sent(event(1, kReportUrl, "report.pdf", first, "started"))) << a.lines.text();
    // The first progress is always reported; a total of 0 is unknown.
    EXPECT_EQ(a.progress("w1", "100"), "1");
    EXPECT_TRUE(a.sent(
        event(1, kReportUrl, "report.pdf", first, "progress", ",\"bytes\":100,\"total\":-1")))
        << a.lines.text();
    EXPECT_EQ(a.state("w1", "completed"), "1 written=1");
    EXPECT_TRUE(a.sent(event(1, kReportUrl, "report.pdf", first, "done"))) << a.lines.text();
    EXPECT_TRUE(folder.exists(L"report.pdf"));
    // A finished download is no longer watched.
    EXPECT_EQ(a.progress("w1", "200"), "0");

    // The same name again, now that the first file is there.
    EXPECT_EQ(a.download("w1", kReportUrl, "C:\\elsewhere\\report.pdf", "4096"),
              "1 cancel=0 handled=1 path=" + second);
    EXPECT_TRUE(a.sent(event(2, kReportUrl, "report (2).pdf", second, "started")))
        << a.lines.text();
    EXPECT_EQ(a.progress("w1", "1024"), "1");
    EXPECT_TRUE(a.sent(event(2, kReportUrl, "report (2).pdf", second, "progress",
                             ",\"bytes\":1024,\"total\":4096")))
        << a.lines.text();
    // The user cancelled it: no path.
    EXPECT_EQ(a.state("w1", "interrupted", "26"), "1");
    EXPECT_TRUE(a.sent(event(2, kReportUrl, "report (2).pdf", "", "cancelled"))) << a.lines.text();

    // A name without a dot gets the number at its end.
    ASSERT_TRUE(folder.create(L"name"));
    const std::string numbered = folder.path_of(L"name (2)");
    EXPECT_EQ(a.download("w1", "https://files.test/name", "C:\\elsewhere\\name"),
              "1 cancel=0 handled=1 path=" + numbered);
    EXPECT_TRUE(a.sent(event(3, "https://files.test/name", "name (2)", numbered, "started")))
        << a.lines.text();
    // Still running: nothing to report.
    EXPECT_EQ(a.state("w1", "in-progress"), "1");
    EXPECT_EQ(a.state("w1", "interrupted", "2"), "1");
    EXPECT_TRUE(a.sent(event(3, "https://files.test/name", "name (2)", numbered, "failed",
                             ",\"error\":\"download interrupted (2)\"")))
        << a.lines.text();
    EXPECT_EQ(a.state("w1", "interrupted", "2"), "0");
    EXPECT_EQ(a.lines.containing("DOWNLOAD {\"id\":3,").size(), 2u) << a.lines.text();
    a.quit();
}

// Downloads of one name that run at the same time each get a target of their
// own, though none of their files exists yet; Windows names ignore case. A
// target is free again once its download ended without a file.
TEST(Downloads, OverlappingDownloadsOfOneNameGetTargetsOfTheirOwn) {
    DownloadsFolder folder({L"report.pdf", L"report (2).pdf", L"report (3).pdf"});
    ASSERT_FALSE(folder.path().empty());
    App a;
    ASSERT_NO_FATAL_FAILURE(a.start(""));
    const std::string proposed = "C:\\elsewhere\\report.pdf";
    const std::string first = folder.path_of(L"report.pdf");
    const std::string second = folder.path_of(L"report (2).pdf");
    const std::string upper = folder.path_of(L"REPORT (3).PDF");
    const std::string third = folder.path_of(L"report (3).pdf");
    constexpr const char* kUpperUrl = "https://files.test/REPORT.PDF";

    EXPECT_EQ(a.download("w1", kReportUrl, proposed), "1 cancel=0 handled=1 path=" + first);
    EXPECT_TRUE(a.sent(event(1, kReportUrl, "report.pdf", first, "started"))) << a.lines.text();
    ASSERT_EQ(a.download("w1", kReportUrl, proposed), "1 cancel=0 handled=1 path=" + second);
    EXPECT_TRUE(a.sent(event(2, kReportUrl, "report (2).pdf", second, "started")))
        << a.lines.text();
    EXPECT_EQ(a.download("w1", kUpperUrl, "C:\\elsewhere\\REPORT.PDF"),
              "1 cancel=0 handled=1 path=" + upper);
    EXPECT_TRUE(a.sent(event(3, kUpperUrl, "REPORT (3).PDF", upper, "started"))) << a.lines.text();
    EXPECT_FALSE(folder.exists(L"report.pdf"));
    EXPECT_FALSE(folder.exists(L"report (2).pdf"));

    // The third is cancelled and leaves no file: its name is free again, the
    // first two still are not.
    EXPECT_EQ(a.state("w1", "interrupted", "26"), "1");
    EXPECT_TRUE(a.sent(event(3, kUpperUrl, "REPORT (3).PDF", "", "cancelled"))) << a.lines.text();
    EXPECT_EQ(a.download("w1", kReportUrl, proposed), "1 cancel=0 handled=1 path=" + third);
    EXPECT_TRUE(a.sent(event(4, kReportUrl, "report (3).pdf", third, "started"))) << a.lines.text();
    a.quit();
}

// When WebView2 refuses what the launcher answers, the events say what
// WebView2 does instead: a refused cancel lets the download go on at the path
// WebView2 proposed, and so does a refused target. Either is watched to its end.
TEST(Downloads, RefusedAnswersAreReportedAsWhatWebView2Does) {
    const struct {
        const char* policy;
        const char* refusal;
    } cases[] = {
        {"deny", "ZELKOR_STANDIN_FAIL_DOWNLOAD_CANCEL"},
        {"", "ZELKOR_STANDIN_FAIL_DOWNLOAD_RESULT_PATH"},
    };
    const std::string proposed = "C:\\elsewhere\\report.pdf";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refusal);
        App a;
        ASSERT_NO_FATAL_FAILURE(a.start(c.policy, {{c.refusal, "1"}}));
        EXPECT_EQ(a.download("w1", kReportUrl, proposed), "1 cancel=0 handled=1 path=" + proposed);
        ASSERT_TRUE(a.sent(event(1, kReportUrl, "report.pdf", proposed, "started")))
            << a.lines.text();
        EXPECT_EQ(a.progress("w1", "10"), "1");
        EXPECT_TRUE(a.sent(
            event(1, kReportUrl, "report.pdf", proposed, "progress", ",\"bytes\":10,\"total\":-1")))
            << a.lines.text();
        EXPECT_EQ(a.state("w1", "interrupted", "2"), "1");
        EXPECT_TRUE(a.sent(event(1, kReportUrl, "report.pdf", proposed, "failed",
                                 ",\"error\":\"download interrupted (2)\"")))
            << a.lines.text();
        EXPECT_EQ(a.lines.containing("DOWNLOAD {\"id\":1,").size(), 3u) << a.lines.text();
        a.quit();
    }
}

// A download whose window closes before it ends is no longer watched, and its
// target is free again.
TEST(Downloads, AClosedWindowsDownloadsAreDroppedWithIt) {
    DownloadsFolder folder({L"side.bin"});
    App a;
    ASSERT_NO_FATAL_FAILURE(a.start(""));
    a.send("WINOPEN side\thttps://app.test/side.html");
    ASSERT_TRUE(a.log.wait_for({"w2", "Navigate"})) << a.log.text();
    constexpr const char* kUrl = "https://files.test/side.bin";
    const std::string proposed = "C:\\elsewhere\\side.bin";
    const std::string path = folder.path_of(L"side.bin");
    EXPECT_EQ(a.download("w2", kUrl, proposed), "1 cancel=0 handled=1 path=" + path);
    EXPECT_TRUE(a.sent(event(1, kUrl, "side.bin", path, "started"))) << a.lines.text();
    EXPECT_EQ(a.progress("w2", "10"), "1");

    const std::size_t from = a.log.size();
    a.send("WINCLOSE side");
    for (const char* removed : {"remove_BytesReceivedChanged", "remove_StateChanged"}) {
        const auto line = a.log.wait_for({"w2", removed}, kPatience, from);
        ASSERT_TRUE(line) << removed << "\n" << a.log.text(from);
        EXPECT_EQ(text_of((*line)[3]), "1") << removed;
    }
    EXPECT_TRUE(a.sent("WINCLOSED side")) << a.lines.text();
    EXPECT_EQ(a.download("w1", kUrl, proposed), "1 cancel=0 handled=1 path=" + path);
    EXPECT_TRUE(a.sent(event(2, kUrl, "side.bin", path, "started"))) << a.lines.text();
    a.quit();
}

// Browser mode: a real page's download link, fetched by Chromium; the file the
// launcher reports done is the site's file, at the reported path.
TEST(Downloads, PageDownloadInBrowserModeLandsWhereDoneSays) {
    const auto port = browser_host_port();
    ASSERT_TRUE(port) << "no browser host (ZELKOR_TEST_BROWSER_HOST)";
    constexpr char kUrl[] = "https://app.test/files/sample.txt";
    // tests/standins/browser_host/site/files/sample.txt
    const std::string site_bytes = "zelkor sample download: 0123456789\n";
    const struct {
        const char* policy;
        bool lands;
    } cases[] = {{"", true}, {"deny", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("ZELKOR_DOWNLOADS=") + c.policy);
        DownloadsFolder folder({L"sample.txt"});
        const std::string path = folder.path_of(L"sample.txt");
        App a;
        ASSERT_NO_FATAL_FAILURE(a.start(c.policy, {{"ZELKOR_STANDIN_BROWSER", *port}},
                                        L"https://app.test/download.html"));
        ASSERT_TRUE(wait_until(
            [&] {
                return a.log.probe("w1", "document.readyState === 'complete' && "
                                         "!!document.querySelector('a')") == "true";
            },
            kPatience))
            << a.log.text();
        a.send("EVAL document.querySelector('a').click()");
        if (c.lands) {
            EXPECT_TRUE(a.sent(event(1, kUrl, "sample.txt", path, "started"))) << a.lines.text();
            const std::string size = std::to_string(site_bytes.size());
            EXPECT_TRUE(a.sent(event(1, kUrl, "sample.txt", path, "progress",
                                     ",\"bytes\":" + size + ",\"total\":" + size)))
                << a.lines.text();
            ASSERT_TRUE(a.sent(event(1, kUrl, "sample.txt", path, "done"))) << a.lines.text();
            EXPECT_EQ(read_file(widen(path)), site_bytes);
        } else {
            ASSERT_TRUE(a.sent(event(1, kUrl, "sample.txt", "", "denied"))) << a.lines.text();
            EXPECT_TRUE(a.log.wait_for({"w1", "raised", "DownloadStarting"}, kPatience))
                << a.log.text();
            EXPECT_FALSE(folder.exists(L"sample.txt"));
        }
        a.quit();
    }
}

TEST(Downloads, IdsCountAcrossWindows) {
    App a;
    ASSERT_NO_FATAL_FAILURE(a.start("deny"));
    a.send("WINOPEN side\thttps://app.test/side.html");
    ASSERT_TRUE(a.log.wait_for({"w2", "Navigate"})) << a.log.text();
    const struct {
        const char* view;
        const char* url;
    } downloads[] = {
        {"w1", "https://files.test/a.bin"},
        {"w2", "https://files.test/b.bin"},
        {"w1", "https://files.test/c.bin"},
    };
    int id = 0;
    for (const auto& d : downloads) {
        const std::string name = std::string(d.url).substr(std::string(d.url).rfind('/') + 1);
        EXPECT_EQ(a.download(d.view, d.url, "C:\\dl\\" + name),
                  "1 cancel=1 handled=1 path=C:\\dl\\" + name)
            << d.view;
        EXPECT_TRUE(a.sent(event(++id, d.url, name, "", "denied"))) << a.lines.text();
    }
    // A closed window's webview loses its handler.
    a.send("WINCLOSE side");
    EXPECT_TRUE(a.log.wait_for({"w2", "remove_DownloadStarting"})) << a.log.text();
    a.quit();
}

TEST(Downloads, AskSavesWhereTheSaveDialogSaysAndCancelsWithIt) {
    DownloadsFolder folder({L"chosen.bin", L"unheld.bin"});
    App a;
    ASSERT_NO_FATAL_FAILURE(a.start("ask"));
    const std::string proposed = "C:\\elsewhere\\report.pdf";
    const std::string chosen = folder.path_of(L"chosen.bin");
    const HWND main_window = a.launcher->find_window(L"webview", L"Downloads test");
    ASSERT_NE(main_window, nullptr);
    const std::string unheld = folder.path_of(L"unheld.bin");
    // What the dialog is answered with: a path typed in, or none for Cancel.
    // A refusal (a new stand-in budget each time) leaves the launcher without
    // a deferral, so it shows the dialog inside the event handler.
    const struct {
        std::string typed;
        std::string refusal;
        std::string outcome;
        std::string event;
    } cases[] = {
        {"", "", "cancel=1 handled=1 path=" + proposed,
         event(1, kReportUrl, "report.pdf", "", "cancelled")},
        {chosen, "", "cancel=0 handled=1 path=" + chosen,
         event(2, kReportUrl, "chosen.bin", chosen, "started")},
        {"", "1", "cancel=1 handled=1 path=" + proposed,
         event(3, kReportUrl, "report.pdf", "", "cancelled")},
        {unheld, "1:0x80004004", "cancel=0 handled=1 path=" + unheld,
         event(4, kReportUrl, "unheld.bin", unheld, "started")},
    };
    for (const auto& c : cases) {
        if (!c.refusal.empty()) {
            const std::size_t mark = a.log.size();
            ASSERT_TRUE(a.control.inject(
                {"standin", "set-env", "ZELKOR_STANDIN_FAIL_DOWNLOAD_DEFERRAL", c.refusal}));
            ASSERT_TRUE(a.log.wait_for({"standin", "env-set"}, kPatience, mark));
        }
        const std::size_t from = a.log.size();
        ASSERT_TRUE(a.control.inject(
            {"w1", "download-starting", kReportUrl, proposed, "application/pdf", "0"}));
        const HWND box = wait_dialog_box(a.launcher->pid());
        ASSERT_NE(box, nullptr) << "no save dialog\n" << a.launcher->stderr_text();
        EXPECT_EQ(GetWindow(box, GW_OWNER), main_window);
        const auto edits = controls_of_class(box, L"Edit");
        ASSERT_FALSE(edits.empty());
        EXPECT_EQ(control_text(edits.front()), L"report.pdf");
        if (c.typed.empty()) {
            press_button(box, IDCANCEL);
        } else {
            set_control_text(edits.front(), widen(c.typed));
            press_button(box, IDOK);
        }
        // Reported once the handler and its deferral are done: after the dialog.
        const auto raised = a.log.wait_for({"w1", "raised", "DownloadStarting"}, kPatience, from);
        ASSERT_TRUE(raised) << a.log.text(from);
        EXPECT_EQ(text_of((*raised)[4]) + " " + text_of((*raised)[5]) + " " + text_of((*raised)[6]),
                  c.outcome);
        EXPECT_TRUE(a.sent(c.event)) << a.lines.text();
        ASSERT_TRUE(wait_box_gone(box));
    }
    EXPECT_EQ(a.state("w1", "completed"), "1 written=1");
    EXPECT_TRUE(a.sent(event(4, kReportUrl, "unheld.bin", unheld, "done"))) << a.lines.text();
    EXPECT_TRUE(folder.exists(L"unheld.bin"));
    // The cancelled ones never started.
    EXPECT_EQ(a.lines.containing("\"state\":\"started\"").size(), 2u) << a.lines.text();
    a.quit();
}

TEST(Downloads, RuntimeWithoutDownloadEventsKeepsItsOwn) {
    App a;
    ASSERT_NO_FATAL_FAILURE(a.start("deny", {{"ZELKOR_STANDIN_WEBVIEW_VERSION", "3"}}));
    EXPECT_EQ(a.download("w1", kReportUrl, "C:\\dl\\report.pdf"),
              "0 cancel=0 handled=0 path=C:\\dl\\report.pdf");
    a.log.settled_size();
    EXPECT_TRUE(a.log.matching({"w1", "add_DownloadStarting"}).empty()) << a.log.text();
    EXPECT_TRUE(a.lines.starting_with("DOWNLOAD ").empty()) << a.lines.text();
    a.quit();
}

} // namespace
