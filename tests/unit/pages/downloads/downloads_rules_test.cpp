/*
 * Checks the rules that name downloaded files, pick their folder, space out progress reports and
 * turn download events into JSON. Tables pair inputs with exact expected results, and a loop
 * compares them row by row. The test for an existing file is passed in as a function, so names are
 * checked against a set of strings instead of a disk. Progress spacing remembers earlier calls, so
 * its times go in order to one object per row.
 */
#include "pages/downloads/download_rules.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace zelkor::downloads {
namespace {

// Both slash kinds separate parts, and the last one of either kind decides: "C:\a/b" gives "b".
// When nothing follows it, or the path is empty, the name becomes "download", so a proposed name
// is not empty in these cases.
TEST(DownloadNames, ProposedNameIsTheLastPartOfThePath) {
    const struct {
        const char* path;
        const char* name;
    } cases[] = {
        {"C:\\Users\\u\\Downloads\\report.pdf", "report.pdf"},
        {"C:/Users/u/Downloads/report.pdf", "report.pdf"},
        {"C:\\mixed/sep\\last.txt", "last.txt"},
        {"C:\\a/b", "b"},
        {"bare.zip", "bare.zip"},
        {"C:\\Users\\u\\Downloads\\", "download"},
        {"", "download"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(proposed_file_name(c.path), c.name) << c.path;
    // The plain helper returns an empty string after a trailing separator; the "download" default
    // belongs to proposed_file_name.
    EXPECT_EQ(last_path_part("C:\\dir\\"), "");
}

// The target chosen for `name` when the names in `taken` exist in D:\dl.
std::string target(const std::string& name, const std::set<std::string>& taken) {
    // The lookup compares whole paths exactly, so entries in `taken` need the "D:\dl\" prefix; a
    // bare file name would not match and would leave the candidate free.
    return free_target_path("D:\\dl", name,
                            [&](const std::string& path) { return taken.count(path) > 0; });
}

// The number goes before the last dot only, so "archive.tar.gz" becomes "archive.tar (2).gz".
// Without a dot it goes at the end. A leading dot counts as the last dot too, which leaves an
// empty stem: ".profile" becomes " (2).profile".
TEST(DownloadNames, FreeTargetCountsUpFromTwoBeforeTheLastDot) {
    const struct {
        const char* name;
        std::set<std::string> taken;
        const char* chosen;
    } cases[] = {
        {"report.pdf", {}, "D:\\dl\\report.pdf"},
        {"report.pdf", {"D:\\dl\\report.pdf"}, "D:\\dl\\report (2).pdf"},
        {"report.pdf", {"D:\\dl\\report.pdf", "D:\\dl\\report (2).pdf"}, "D:\\dl\\report (3).pdf"},
        // A gap is filled, whatever comes after it.
        {"report.pdf", {"D:\\dl\\report.pdf", "D:\\dl\\report (3).pdf"}, "D:\\dl\\report (2).pdf"},
        {"name", {"D:\\dl\\name"}, "D:\\dl\\name (2)"},
        {"archive.tar.gz", {"D:\\dl\\archive.tar.gz"}, "D:\\dl\\archive.tar (2).gz"},
        {".profile", {"D:\\dl\\.profile"}, "D:\\dl\\ (2).profile"},
        {"dots.", {"D:\\dl\\dots."}, "D:\\dl\\dots (2)."},
        // Only the first candidate being free matters, not the numbered ones.
        {"a.txt", {"D:\\dl\\a (2).txt"}, "D:\\dl\\a.txt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(target(c.name, c.taken), c.chosen) << c.name;
}

TEST(DownloadNames, AllNumbersTakenFallsBackToTheNameItself) {
    std::set<std::string> taken{"D:\\dl\\r.bin"};
    // Stops at 998 so that 999, the highest number tried, is the one free candidate for the first
    // check.
    for (int n = 2; n <= 998; ++n)
        taken.insert("D:\\dl\\r (" + std::to_string(n) + ").bin");
    EXPECT_EQ(target("r.bin", taken), "D:\\dl\\r (999).bin");
    taken.insert("D:\\dl\\r (999).bin");
    // Records each path asked about, in order, to show where the search ends and not only what it
    // returns.
    std::vector<std::string> asked;
    const std::string chosen = free_target_path("D:\\dl", "r.bin", [&](const std::string& path) {
        asked.push_back(path);
        return taken.count(path) > 0;
    });
    // With no candidate free the plain name comes back although it exists, so a caller can't take
    // the result as proof of an unused path.
    EXPECT_EQ(chosen, "D:\\dl\\r.bin");
    // One question for the plain name plus 998 for the numbers 2 to 999 makes 999. This is an
    // ASSERT because back() on an empty vector is undefined.
    ASSERT_EQ(asked.size(), 999u);
    EXPECT_EQ(asked.back(), "D:\\dl\\r (999).bin");
}

// A known folder is used as it stands, even outside the profile; otherwise "\Downloads" is added
// to the profile. An empty string counts as missing for both, and with neither present the result
// is empty, not a relative path.
TEST(DownloadFolder, KnownFolderFirstThenTheProfile) {
    const struct {
        std::optional<std::string> known, profile;
        const char* folder;
    } cases[] = {
        {"C:\\Users\\u\\Downloads", "C:\\Users\\u", "C:\\Users\\u\\Downloads"},
        {"E:\\Elsewhere", std::nullopt, "E:\\Elsewhere"},
        {std::nullopt, "C:\\Users\\u", "C:\\Users\\u\\Downloads"},
        {"", "C:\\Users\\u", "C:\\Users\\u\\Downloads"},
        {std::nullopt, std::nullopt, ""},
        {"", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(downloads_folder_from(c.known, c.profile), c.folder)
            << c.known.value_or("(none)") << " " << c.profile.value_or("(none)");
}

// The first event is reported whatever its time, so 5000 alone passes. After that the gap is
// inclusive: 249 ms after a report is too soon and 250 ms is enough.
TEST(DownloadProgress, ReportsTheFirstAndThenAtMostEvery250Ms) {
    // Each row: the times of successive events, and which of them are reported.
    const struct {
        // Both lists need the same length, since one answer is collected per time, and at least
        // one entry, since the failure message reads the first time.
        std::vector<std::uint64_t> times;
        std::vector<bool> reported;
    } cases[] = {
        {{0}, {true}},
        {{5000}, {true}},
        {{0, 0, 249, 250}, {true, false, false, true}},
        {{1000, 1100, 1249, 1250, 1260, 1499, 1500},
         {true, false, false, true, false, false, true}},
        // The gap counts from the last report, not from the last event.
        {{0, 200, 400, 450, 650}, {true, false, true, false, true}},
        {{100, 10000}, {true, true}},
    };
    for (const auto& c : cases) {
        // A fresh object per row, because the last reported time carried over from one row would
        // suppress the first event of the next.
        ProgressSpacing spacing;
        std::vector<bool> got;
        for (std::uint64_t t : c.times)
            got.push_back(spacing.take(t));
        EXPECT_EQ(got, c.reported) << "first time " << c.times.front();
    }
}

// The text is compared whole, so member order and spacing count. An empty path is written as null,
// bytes and total appear in the progress rows, and error appears in the failed rows.
TEST(DownloadEvents, JsonMembersInOrderWithNullPathAndOptionalMembers) {
    DownloadEvent base;
    base.id = 7;
    base.url = "https://h.test/r.pdf?a=\"b\"";
    base.filename = "r.pdf";
    base.path = "C:\\dl\\r.pdf";
    // Copies the base event before changing it, so one row's edits don't reach the next. The state
    // is set first and `change` runs after it.
    auto with = [&](DownloadState state, auto change) {
        DownloadEvent e = base;
        e.state = state;
        change(e);
        return e;
    };
    auto same = [](DownloadEvent&) {};
    const struct {
        DownloadEvent event;
        const char* json;
    } cases[] = {
        {with(DownloadState::started, same),
         R"j({"id":7,"url":"https://h.test/r.pdf?a=\"b\"","filename":"r.pdf","path":"C:\\dl\\r.pdf","state":"started"})j"},
        {with(DownloadState::progress,
              [](DownloadEvent& e) {
                  e.bytes = 1024;
                  e.total = 4096;
              }),
         R"j({"id":7,"url":"https://h.test/r.pdf?a=\"b\"","filename":"r.pdf","path":"C:\\dl\\r.pdf","state":"progress","bytes":1024,"total":4096})j"},
        {with(DownloadState::progress,
              [](DownloadEvent& e) {
                  // Zero bytes and an unknown total of -1 are still written out; a progress event
                  // doesn't drop them as empty.
                  e.bytes = 0;
                  e.total = -1;
              }),
         R"j({"id":7,"url":"https://h.test/r.pdf?a=\"b\"","filename":"r.pdf","path":"C:\\dl\\r.pdf","state":"progress","bytes":0,"total":-1})j"},
        {with(DownloadState::done, same),
         R"j({"id":7,"url":"https://h.test/r.pdf?a=\"b\"","filename":"r.pdf","path":"C:\\dl\\r.pdf","state":"done"})j"},
        {with(DownloadState::denied, [](DownloadEvent& e) { e.path.clear(); }),
         R"j({"id":7,"url":"https://h.test/r.pdf?a=\"b\"","filename":"r.pdf","path":null,"state":"denied"})j"},
        {interrupted_event(base, 26),
         R"j({"id":7,"url":"https://h.test/r.pdf?a=\"b\"","filename":"r.pdf","path":null,"state":"cancelled"})j"},
        {interrupted_event(base, 2),
         R"j({"id":7,"url":"https://h.test/r.pdf?a=\"b\"","filename":"r.pdf","path":"C:\\dl\\r.pdf","state":"failed","error":"download interrupted (2)"})j"},
        {interrupted_event(base, 0),
         R"j({"id":7,"url":"https://h.test/r.pdf?a=\"b\"","filename":"r.pdf","path":"C:\\dl\\r.pdf","state":"failed","error":"download interrupted (0)"})j"},
        {with(DownloadState::started,
              [](DownloadEvent& e) {
                  // The largest 32-bit unsigned value, which would print as -1 if it passed
                  // through a signed 32-bit type.
                  e.id = 4294967295u;
                  e.url.clear();
                  // Tab, newline and quotes must be escaped, while the two UTF-8 bytes of the
                  // umlaut pass through unchanged. The emptied url stays "" and does not turn into
                  // null as an empty path does.
                  e.filename = "t\tab\n\"ü\".txt";
              }),
         "{\"id\":4294967295,\"url\":\"\",\"filename\":\"t\\tab\\n\\\"\xc3\xbc\\\".txt\","
         "\"path\":\"C:\\\\dl\\\\r.pdf\",\"state\":\"started\"}"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(download_json(c.event), c.json);
    // rfind with position 0 can match only at the start, so this tests for a prefix without
    // searching the rest of the line.
    EXPECT_EQ(download_line(base).rfind("DOWNLOAD {\"id\":7,", 0), 0u) << download_line(base);
}

// The limit lies between 0 and 1: a total of 0 is reported as -1, like the negative ones. The
// value 1LL << 40 shows that totals beyond 32 bits are not cut.
TEST(DownloadEvents, TotalsBelowOneAreUnknown) {
    const struct {
        std::int64_t given, reported;
    } cases[] = {{0, -1}, {-1, -1}, {-5, -1}, {1, 1}, {4096, 4096}, {1LL << 40, 1LL << 40}};
    for (const auto& c : cases)
        EXPECT_EQ(reported_total(c.given), c.reported) << c.given;
}

} // namespace
} // namespace zelkor::downloads
