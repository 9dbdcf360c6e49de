// File URLs that name a share, through the real launcher: a folder under the
// prefix's dosdevices\unc is a real share to Wine, the stand-in raises
// WebResourceRequested for a URI and Range header, and reports the response
// the launcher set (status, reason, headers, body bytes, the kind of stream),
// or that it set none and left the request to the runtime.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "app_with_standin.h"
#include "unc_share.h"

using namespace peer;
using namespace peer::standin;

namespace {

// A file whose every byte differs from its neighbours, so an offset error shows.
std::string file_bytes(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 131 + i / 256 + 7) & 0xff);
    return bytes;
}

std::string hex(std::string_view bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (const char c : bytes) {
        out += digits[static_cast<unsigned char>(c) >> 4];
        out += digits[static_cast<unsigned char>(c) & 15];
    }
    return out;
}

// The value of "key=value" among a report's fields; nothing when absent.
std::optional<std::string> value_of(const Fields& line, const std::string& key) {
    for (const auto& f : line)
        if (f && f->starts_with(key + "=")) return f->substr(key.size() + 1);
    return std::nullopt;
}

bool has_field(const Fields& line, const std::string& text) {
    return std::any_of(line.begin(), line.end(), [&](const auto& f) { return f == text; });
}

struct App : AppWithStandin {
    App() : AppWithStandin("file-serving") {}

    void start(std::map<std::string, std::string> env = {}) {
        ASSERT_NO_FATAL_FAILURE(AppWithStandin::start(
            {.title = L"File serving test", .size = L"700x500", .env = std::move(env)}));
        collect_wire();
        ASSERT_NO_FATAL_FAILURE(wait_started_light());
    }
    // The stand-in's report once the handlers of `w` answered the request.
    std::optional<Fields> request(const std::string& w, const std::string& uri,
                                  const std::string& range = "") {
        const std::size_t from = log.settled_size();
        std::vector<std::string> fields = {w, "resource-request", uri};
        if (!range.empty()) fields.push_back(range);
        if (!control.inject(fields)) return std::nullopt;
        return log.wait_for({w, "raised", "WebResourceRequested"}, kPatience, from);
    }
};

// What a served request must come back with.
struct Served {
    int status;
    std::size_t start, length;
    bool copied; // a closed part, served from a memory block
};

// The body as the stand-in reports it: all of it up to 4096 bytes, else its
// first and last 32 bytes.
std::string reported_body(std::string_view body) {
    if (body.size() <= 4096) return hex(body);
    return hex(body.substr(0, 32)) + "..." + hex(body.substr(body.size() - 32));
}

void expect_served(const Fields& report, const Served& want, const std::string& file,
                   const std::string& what) {
    const bool part = want.status == 206;
    std::string headers = "Access-Control-Allow-Origin: *\nAccept-Ranges: bytes\nContent-Length: " +
                          std::to_string(want.length);
    if (part)
        headers += "\nContent-Range: bytes " + std::to_string(want.start) + "-" +
                   std::to_string(want.start + want.length - 1) + "/" + std::to_string(file.size());
    EXPECT_EQ(value_of(report, "status"), std::to_string(want.status)) << what;
    EXPECT_EQ(value_of(report, "reason"), part ? "Partial Content" : "OK") << what;
    EXPECT_EQ(value_of(report, "headers"), headers) << what;
    EXPECT_EQ(value_of(report, "length"), std::to_string(want.length)) << what;
    EXPECT_EQ(value_of(report, "body"),
              reported_body(std::string_view(file).substr(want.start, want.length)))
        << what;
    EXPECT_EQ(value_of(report, "stream"), std::string(want.copied ? "global" : "other")) << what;
}

// The URL of a file by its drive path, after "file://" + `lead`.
std::string device_url(const std::string& lead, const std::wstring& drive_path) {
    std::string path = narrow(drive_path);
    std::replace(path.begin(), path.end(), '\\', '/');
    const std::size_t space = path.find(' ');
    if (space != std::string::npos) path.replace(space, 1, "%20");
    return "file://" + lead + path;
}

TEST(FileServing, RangesWholeFilesAndRequestsLeftAlone) {
    UncShare share("nas", "music");
    ASSERT_TRUE(share.ready()) << share.problem();
    const std::string song = file_bytes(1000), clip = file_bytes(100);
    ASSERT_TRUE(share.write(L"a b.mp3", song));
    ASSERT_TRUE(share.write(L"clip.bin", clip));
    App a;
    a.start();
    ASSERT_TRUE(a.log.wait_for({"w1", "AddWebResourceRequestedFilter", "file://*", "0"}))
        << a.log.text();

    struct Row {
        std::string uri, range;
        const std::string* file;
        std::optional<Served> served; // nothing: no response
    };
    const std::string song_url = share.url("a%20b.mp3"), clip_url = share.url("clip.bin");
    const std::wstring song_path = share.drive_path(L"a b.mp3");
    const std::vector<Row> rows = {
        {song_url, "", &song, Served{200, 0, 1000, false}},
        {song_url, "bytes=100-199", &song, Served{206, 100, 100, true}},
        {song_url, "bytes=900-", &song, Served{206, 900, 100, false}},
        {song_url, "bytes=0-0", &song, Served{206, 0, 1, true}},
        {song_url, "items=100-199", &song, Served{200, 0, 1000, false}},
        {clip_url, "bytes=50-500", &clip, Served{206, 50, 50, false}},
        {clip_url, "bytes=10-98", &clip, Served{206, 10, 89, true}},
        {clip_url, "bytes=500-600", &clip, Served{200, 0, 100, false}},
        {clip_url, "bytes=-50", &clip, Served{200, 0, 100, false}},
        {"file:///C:/x.mp3", "", nullptr, std::nullopt},
        {share.url("missing.mp3"), "", nullptr, std::nullopt},
        // The share's folder: its attributes read, but it opens as no stream.
        {share.url(""), "", nullptr, std::nullopt},
        // The same file through device and drive forms Wine would open.
        {device_url("?/", song_path), "", nullptr, std::nullopt},
        {device_url("./", song_path), "", nullptr, std::nullopt},
        {device_url("%3F/", song_path), "bytes=100-199", nullptr, std::nullopt},
    };
    for (const Row& row : rows) {
        const std::string what = row.uri + " [" + row.range + "]";
        const auto report = a.request("w1", row.uri, row.range);
        ASSERT_TRUE(report) << what << "\n" << a.log.text();
        EXPECT_EQ(text_of((*report)[3]), "1") << what << ": one handler on the main webview";
        if (!row.served) {
            EXPECT_TRUE(has_field(*report, "no-response")) << what;
            continue;
        }
        expect_served(*report, *row.served, *row.file, what);
    }
    a.quit();
}

TEST(FileServing, SecondaryWindowsServeAndLetGo) {
    UncShare share("nas", "video");
    ASSERT_TRUE(share.ready()) << share.problem();
    const std::string movie = file_bytes(3000);
    ASSERT_TRUE(share.write(L"m.mp4", movie));
    App a;
    a.start();
    a.send("WINOPEN s1");
    ASSERT_TRUE(a.log.wait_for({"w2", "Navigate"})) << a.log.text();
    EXPECT_FALSE(a.log.matching({"w2", "AddWebResourceRequestedFilter", "file://*", "0"}).empty())
        << a.log.text();

    // The response is made by the environment the secondary browser came from.
    const std::size_t mark = a.log.settled_size();
    const auto report = a.request("w2", share.url("m.mp4"), "bytes=1000-1999");
    ASSERT_TRUE(report) << a.log.text();
    expect_served(*report, Served{206, 1000, 1000, true}, movie, "secondary window");
    EXPECT_EQ(a.log.matching({"env", "CreateWebResourceResponse", "206"}, mark).size(), 1u)
        << a.log.text(mark);

    a.send("WINCLOSE s1");
    ASSERT_TRUE(a.lines.wait_for("WINCLOSED s1")) << a.lines.text();
    EXPECT_TRUE(a.log.wait_for({"w2", "remove_WebResourceRequested", "*", "1"})) << a.log.text();
    // The main window's handler stays.
    const auto main = a.request("w1", share.url("m.mp4"));
    ASSERT_TRUE(main) << a.log.text();
    EXPECT_EQ(value_of(*main, "status"), "200") << a.log.text();
    a.quit();
}

// The share is read on a worker while the request is deferred: with the UI
// thread held right after the handler ran, no answer can have come yet, and
// requests raised meanwhile are answered once it goes on. Every answer is set
// and completed on the UI thread (the stand-in refuses and reports any other).
TEST(FileServing, SharesAreReadOffTheUiThread) {
    UncShare share("nas", "slow");
    ASSERT_TRUE(share.ready()) << share.problem();
    const std::string song = file_bytes(5000);
    ASSERT_TRUE(share.write(L"song.mp3", song));
    App a;
    a.start();
    const std::vector<std::pair<std::string, Served>> requests = {
        {"bytes=100-199", Served{206, 100, 100, true}},
        {"bytes=4000-", Served{206, 4000, 1000, false}},
        {"", Served{200, 0, 5000, false}},
    };
    const std::size_t from = a.log.settled_size();
    ASSERT_TRUE(a.control.inject({"standin", "hold", "first"}));
    struct Release {
        standin::ControlServer& control;
        ~Release() { control.inject({"standin", "release", "first"}); }
    } release{a.control};
    ASSERT_TRUE(
        a.control.inject({"w1", "resource-request", share.url("song.mp3"), requests[0].first}));
    ASSERT_TRUE(a.log.wait_for({"standin", "held", "first"}, kPatience, from)) << a.log.text(from);
    EXPECT_TRUE(a.log.matching({"w1", "raised", "WebResourceRequested"}, from).empty())
        << "answered inside the handler, on the UI thread\n"
        << a.log.text(from);
    for (std::size_t i = 1; i < requests.size(); ++i) {
        std::vector<std::string> line = {"w1", "resource-request", share.url("song.mp3")};
        if (!requests[i].first.empty()) line.push_back(requests[i].first);
        ASSERT_TRUE(a.control.inject(line));
    }
    ASSERT_TRUE(a.control.inject({"standin", "release", "first"}));

    const auto answers =
        a.log.wait_count({"w1", "raised", "WebResourceRequested"}, requests.size(), from);
    ASSERT_EQ(answers.size(), requests.size()) << a.log.text(from);
    // Workers may finish in any order: each answer is matched by its status line.
    for (const auto& [range, served] : requests) {
        const std::string content_length = "Content-Length: " + std::to_string(served.length);
        const auto found = std::find_if(answers.begin(), answers.end(), [&](const Fields& f) {
            const auto headers = value_of(f, "headers");
            return value_of(f, "status") == std::to_string(served.status) && headers &&
                   headers->find(content_length) != std::string::npos;
        });
        ASSERT_NE(found, answers.end()) << range << "\n" << a.log.text(from);
        expect_served(*found, served, song, range);
    }
    EXPECT_TRUE(a.log.matching({"standin", "wrong-thread"}, from).empty()) << a.log.text(from);
    EXPECT_TRUE(a.log.matching({"standin", "deferral-released-uncompleted"}, from).empty())
        << a.log.text(from);
    a.quit();
}

// A closed range longer than the copy limit keeps its end (status, headers and
// body), and is read from the file as the runtime asks instead of copied into
// one memory block up front.
TEST(FileServing, LongClosedRangesAreReadFromTheFile) {
    UncShare share("nas", "long");
    ASSERT_TRUE(share.ready()) << share.problem();
    constexpr std::size_t kMib = 1 << 20;
    const std::string movie = file_bytes(20 * kMib);
    ASSERT_TRUE(share.write(L"movie.mp4", movie));
    App a;
    a.start();
    const auto range = [](std::size_t start, std::size_t length) {
        return "bytes=" + std::to_string(start) + "-" + std::to_string(start + length - 1);
    };
    const std::vector<std::pair<std::string, Served>> rows = {
        {range(1000, 16 * kMib), Served{206, 1000, 16 * kMib, true}},
        {range(1000, 16 * kMib + 1), Served{206, 1000, 16 * kMib + 1, false}},
        {range(3 * kMib + 7, 17 * kMib - 8), Served{206, 3 * kMib + 7, 17 * kMib - 8, false}},
    };
    for (const auto& [header, served] : rows) {
        const std::size_t from = a.log.settled_size();
        const auto report = a.request("w1", share.url("movie.mp4"), header);
        ASSERT_TRUE(report) << header << "\n" << a.log.text(from);
        expect_served(*report, served, movie, header);
        EXPECT_TRUE(a.log.matching({"standin", "wrong-thread"}, from).empty()) << a.log.text(from);
    }
    a.quit();
}

// Shares whose name ends in "$" (a drive's administrative share, ADMIN$, a
// hidden share) are real shares to Wine too, and are never answered.
TEST(FileServing, AdministrativeSharesAreLeftAlone) {
    struct Row {
        std::string share, url_share; // the folder, and how the URL names it
        bool served;
    };
    const std::vector<Row> rows = {{"c$", "c$", false},
                                   {"ADMIN$", "ADMIN$", false},
                                   {"d$", "d%24", false},
                                   {"public", "public", true}};
    std::vector<std::unique_ptr<UncShare>> shares;
    for (const Row& row : rows) {
        shares.push_back(std::make_unique<UncShare>("adm", row.share));
        ASSERT_TRUE(shares.back()->ready()) << shares.back()->problem();
        ASSERT_TRUE(shares.back()->write(L"win.ini", file_bytes(50)));
    }
    App a;
    a.start();
    for (const Row& row : rows) {
        const std::string uri =
            "file://" + shares.front()->server() + "/" + row.url_share + "/win.ini";
        const auto report = a.request("w1", uri, "bytes=0-9");
        ASSERT_TRUE(report) << uri << "\n" << a.log.text();
        EXPECT_EQ(has_field(*report, "no-response"), !row.served) << uri << "\n" << a.log.text();
        if (row.served) {
            EXPECT_EQ(value_of(*report, "status"), "206") << uri;
        }
    }
    a.quit();
}

// A webview without ICoreWebView2_2 has no environment to answer with: no
// filter, no handler, and its requests stay the runtime's.
TEST(FileServing, NoEnvironmentNoHandler) {
    UncShare share("nas", "old");
    ASSERT_TRUE(share.ready()) << share.problem();
    ASSERT_TRUE(share.write(L"a.mp3", file_bytes(10)));
    App a;
    a.start({{"ZELKOR_STANDIN_WEBVIEW_VERSION", "1"}});
    const auto report = a.request("w1", share.url("a.mp3"));
    ASSERT_TRUE(report) << a.log.text();
    EXPECT_EQ(text_of((*report)[3]), "0") << a.log.text();
    EXPECT_TRUE(has_field(*report, "no-response"));
    EXPECT_TRUE(a.log.matching({"w1", "AddWebResourceRequestedFilter"}).empty()) << a.log.text();
    a.quit();
}

} // namespace
