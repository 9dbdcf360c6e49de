// CLIPWRITE and CLIPWATCH through the real launcher (no main window, so the
// host window owns the clipboard): this test process is the other program on
// the display, reading what the launcher wrote and writing what it watches.
#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>
#include <wincrypt.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "launched_app.h"
#include "tools/icon_images.h"

using namespace peer;

namespace {

using namespace Gdiplus::DllExports;

const std::string kHtmlOf10Bytes =
    "Version:0.9\r\nStartHTML:0000000105\r\nEndHTML:0000000179\r\n"
    "StartFragment:0000000137\r\nEndFragment:0000000147\r\n"
    "<html><body><!--StartFragment--><b>hi</b>!<!--EndFragment--></body></html>";

// What the clipboard holds in the formats the launcher writes.
struct Contents {
    std::optional<std::wstring> text;
    std::optional<std::string> html;
    std::optional<std::vector<std::uint8_t>> dib;
    std::optional<std::vector<std::wstring>> files;
    std::vector<UINT> written; // CF_DIB, text, HTML and CF_HDROP in the order offered
};

UINT html_format() {
    return RegisterClipboardFormatW(L"HTML Format");
}

std::optional<std::vector<std::uint8_t>> block_bytes(UINT format) {
    if (!IsClipboardFormatAvailable(format)) return std::nullopt;
    HANDLE block = GetClipboardData(format);
    const void* data = block ? GlobalLock(block) : nullptr;
    if (!data) return std::nullopt;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    std::vector<std::uint8_t> copy(bytes, bytes + GlobalSize(block));
    GlobalUnlock(block);
    return copy;
}

// The clipboard's contents, read from `window` once the clipboard is free.
Contents read_clipboard(HWND window) {
    Contents c;
    if (!wait_until([&] { return OpenClipboard(window) != FALSE; })) {
        ADD_FAILURE() << "the clipboard stayed busy";
        return c;
    }
    if (auto bytes = block_bytes(CF_UNICODETEXT))
        c.text = std::wstring(reinterpret_cast<const wchar_t*>(bytes->data()));
    if (auto bytes = block_bytes(html_format()))
        c.html = std::string(reinterpret_cast<const char*>(bytes->data()));
    if (auto bytes = block_bytes(CF_DIB)) {
        // A global block may be larger than asked for: the header gives the size.
        const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(bytes->data());
        bytes->resize(40 + std::size_t(header->biWidth) * std::abs(header->biHeight) * 4);
        c.dib = std::move(*bytes);
    }
    if (IsClipboardFormatAvailable(CF_HDROP)) {
        const auto drop = static_cast<HDROP>(GetClipboardData(CF_HDROP));
        std::vector<std::wstring> files;
        const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
        for (UINT i = 0; i < count; ++i) {
            std::wstring path(DragQueryFileW(drop, i, nullptr, 0), L'\0');
            DragQueryFileW(drop, i, path.data(), static_cast<UINT>(path.size() + 1));
            files.push_back(path);
        }
        c.files = files;
    }
    for (UINT format = EnumClipboardFormats(0); format; format = EnumClipboardFormats(format))
        if (format == CF_DIB || format == CF_UNICODETEXT || format == html_format() ||
            format == CF_HDROP)
            c.written.push_back(format);
    CloseClipboard();
    return c;
}

// The test's side of the clipboard: a window of its own that writes text.
struct OtherProgram {
    zelkor::UniqueWindow window{CreateWindowExW(0, L"STATIC", L"other program", 0, 0, 0, 0, 0,
                                                HWND_MESSAGE, nullptr, nullptr, nullptr)};

    // The sequence number the write left.
    DWORD write_text(const std::wstring& text) {
        EXPECT_TRUE(wait_until([&] { return OpenClipboard(window.get()) != FALSE; }));
        EmptyClipboard();
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
        std::memcpy(GlobalLock(block), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
        GlobalUnlock(block);
        EXPECT_TRUE(SetClipboardData(CF_UNICODETEXT, block));
        CloseClipboard();
        return GetClipboardSequenceNumber();
    }
};

// A 3 x 2 image with alpha: its PNG file and, from the same pixels, the CF_DIB
// the launcher must make of it.
struct TestImage {
    // ARGB, top row first; no pixel is fully transparent, which PNG encoders may
    // store with another colour.
    const std::vector<std::uint32_t> argb = {0x80112233, 0xff445566, 0x01778899,
                                             0x40aabbcc, 0xffddeeff, 0x7f000000};
    std::string png;

    TestImage() {
        EXPECT_TRUE(zelkor::tools::start_gdiplus());
        Gdiplus::GpBitmap* bitmap = nullptr;
        std::vector<std::uint32_t> scan = argb;
        EXPECT_EQ(GdipCreateBitmapFromScan0(3, 2, 12, PixelFormat32bppARGB,
                                            reinterpret_cast<BYTE*>(scan.data()), &bitmap),
                  Gdiplus::Ok);
        const zelkor::tools::UniqueGdipImage image(bitmap);
        const CLSID* encoder = zelkor::tools::png_encoder();
        EXPECT_NE(encoder, nullptr);
        if (!image || !encoder) return;
        const auto bytes = zelkor::tools::encode_png(image.get(), *encoder);
        if (bytes) png.assign(bytes->begin(), bytes->end());
    }
    std::string base64() const {
        DWORD size = 0;
        const auto* bytes = reinterpret_cast<const BYTE*>(png.data());
        const DWORD flags = CRYPT_STRING_BASE64 | CRYPT_STRING_NOCRLF;
        CryptBinaryToStringA(bytes, static_cast<DWORD>(png.size()), flags, nullptr, &size);
        std::string text(size, '\0');
        CryptBinaryToStringA(bytes, static_cast<DWORD>(png.size()), flags, text.data(), &size);
        text.resize(size);
        return text;
    }
    std::vector<std::uint8_t> dib() const {
        BITMAPINFOHEADER header{};
        header.biSize = 40;
        header.biWidth = 3;
        header.biHeight = 2;
        header.biPlanes = 1;
        header.biBitCount = 32;
        std::vector<std::uint8_t> block(sizeof header);
        std::memcpy(block.data(), &header, sizeof header);
        for (int row = 1; row >= 0; --row) {
            const auto* line = reinterpret_cast<const std::uint8_t*>(&argb[row * 3]);
            block.insert(block.end(), line, line + 12);
        }
        return block;
    }
};

struct App : LaunchedApp {
    App() : LaunchedApp("clipboard") {}
    OtherProgram other;
    int barriers = 0;

    void start() {
        ASSERT_NO_FATAL_FAILURE(
            LaunchedApp::start({.title = L"Clipboard test", .main_window = false}));
        collect_wire();
        ASSERT_NO_FATAL_FAILURE(wait_started_light());
    }
    // Everything sent before has run on the UI thread once the launcher answers
    // a UI command sent after it (COOKIES, answered at once without a browser).
    void handled() {
        const std::string id = "b" + std::to_string(++barriers);
        ASSERT_NO_FATAL_FAILURE(send("COOKIES " + id + " get"));
        ASSERT_TRUE(wait_until([&] { return !lines.starting_with("GOT " + id + " ").empty(); }))
            << lines.text();
    }
    // Sends a CLIPWRITE and reads what it wrote: once the sequence number moved,
    // the launcher has the clipboard open, and it is free again when it is done.
    Contents clipwrite(const std::string& fields) {
        const DWORD before = GetClipboardSequenceNumber();
        send("CLIPWRITE " + fields);
        EXPECT_TRUE(wait_until([&] { return GetClipboardSequenceNumber() != before; }))
            << "CLIPWRITE " << fields << " changed nothing\n"
            << launcher->stderr_text();
        return read_clipboard(other.window.get());
    }
    std::vector<std::string> changes() { return lines.starting_with("CLIPCHANGE "); }
};

// A path as a wire field: backslashes escaped.
std::string field_of(const std::wstring& path) {
    std::string field;
    for (char ch : narrow(path)) {
        if (ch == '\\') field += '\\';
        field += ch;
    }
    return field;
}

std::string change(DWORD sequence, bool own) {
    return "CLIPCHANGE " + std::to_string(sequence) + (own ? " 1" : " 0");
}

// Lets a watch with this period tick several times, so that one reporting
// what it should not has had the chance; what was reported is then judged
// by a later event.
void let_ticks_pass(Duration period) {
    const auto until = std::chrono::steady_clock::now() + 5 * period;
    wait_until([&] { return std::chrono::steady_clock::now() >= until; });
}

} // namespace

TEST(Clipboard, WriteFormatsFromTheFields) {
    const TestImage image;
    ASSERT_FALSE(image.png.empty());
    const std::wstring png_file = scratch_folder("clipboard") + L"image \u00e9.png";
    ASSERT_TRUE(write_file(png_file, image.png));
    const UINT html = html_format();

    const struct {
        const char* name;
        std::string fields;
        Contents want;
    } rows[] = {
        {"text and html, unescaped",
         "caf\xc3\xa9 \xf0\x9f\x98\x80 a\\tb\\nc\\\\\t<b>hi</b>!",
         {L"caf\u00e9 \U0001F600 a\tb\nc\\", kHtmlOf10Bytes, {}, {}, {CF_UNICODETEXT, html}}},
        {"colour alone", "\t\t\t#336699", {L"#336699", {}, {}, {}, {CF_UNICODETEXT}}},
        {"text before colour", "plain\t\t\t#336699", {L"plain", {}, {}, {}, {CF_UNICODETEXT}}},
        {"png as a data: URL",
         "\t\tdata:image/png;base64," + image.base64(),
         {{}, {}, image.dib(), {}, {CF_DIB}}},
        {"png as bare Base64", "\t\t" + image.base64(), {{}, {}, image.dib(), {}, {CF_DIB}}},
        {"png file", "\t\t" + field_of(png_file), {{}, {}, image.dib(), {}, {CF_DIB}}},
        {"paths, empty ones skipped",
         "\t\t\t\tC:\\\\a b\\\\one.txt\t\tZ:\\\\\xc3\xa9\xf0\x9f\x98\x80.txt\t",
         {{},
          {},
          {},
          std::vector<std::wstring>{L"C:\\a b\\one.txt", L"Z:\\\u00e9\U0001F600.txt"},
          {CF_HDROP}}},
        {"broken Base64 still writes the text",
         "keep\t\tdata:image/png;base64,!!not base64",
         {L"keep", {}, {}, {}, {CF_UNICODETEXT}}},
        {"Base64 of no image", "keep\t\tQUJDRA==", {L"keep", {}, {}, {}, {CF_UNICODETEXT}}},
        {"a missing file",
         "keep\t\tC:\\\\no such image.png",
         {L"keep", {}, {}, {}, {CF_UNICODETEXT}}},
        {"everything, image first and files last",
         "t\t<b>hi</b>!\t" + image.base64() + "\t#000\tC:\\\\f.txt",
         {L"t",
          kHtmlOf10Bytes,
          image.dib(),
          std::vector<std::wstring>{L"C:\\f.txt"},
          {CF_DIB, CF_UNICODETEXT, html, CF_HDROP}}},
        {"nothing empties the clipboard", "", {}},
    };
    App a;
    ASSERT_NO_FATAL_FAILURE(a.start());
    for (const auto& r : rows) {
        a.other.write_text(L"left over");
        const Contents got = a.clipwrite(r.fields);
        EXPECT_EQ(got.text, r.want.text) << r.name;
        EXPECT_EQ(got.html, r.want.html) << r.name;
        EXPECT_EQ(got.dib, r.want.dib) << r.name;
        EXPECT_EQ(got.files, r.want.files) << r.name;
        EXPECT_EQ(got.written, r.want.written) << r.name;
    }
    a.quit();
}

TEST(Clipboard, HeldClipboardIsNotWritten) {
    App a;
    ASSERT_NO_FATAL_FAILURE(a.start());
    const DWORD before = a.other.write_text(L"before");
    ASSERT_TRUE(OpenClipboard(a.other.window.get()));
    a.send("CLIPWRITE lost");
    ASSERT_NO_FATAL_FAILURE(a.handled());
    EXPECT_EQ(GetClipboardSequenceNumber(), before);
    ASSERT_TRUE(CloseClipboard());
    EXPECT_EQ(read_clipboard(a.other.window.get()).text, L"before");
    // Once free, the clipboard is written again.
    EXPECT_EQ(a.clipwrite("after").text, L"after");
    a.quit();
}

TEST(Clipboard, WatchTellsEachChangeOnceAndWhoseItWas) {
    constexpr Duration kPeriod = 200ms;
    App a;
    ASSERT_NO_FATAL_FAILURE(a.start());
    a.other.write_text(L"before the watch"); // not told: the watch starts after it
    a.send("CLIPWATCH 200");
    ASSERT_NO_FATAL_FAILURE(a.handled());

    const DWORD theirs = a.other.write_text(L"theirs");
    EXPECT_TRUE(a.lines.wait_for(change(theirs, false))) << a.lines.text();
    let_ticks_pass(kPeriod);
    ASSERT_EQ(a.clipwrite("ours").text, L"ours");
    const DWORD ours = GetClipboardSequenceNumber();
    EXPECT_TRUE(a.lines.wait_for(change(ours, true))) << a.lines.text();
    let_ticks_pass(kPeriod);

    // Stopped, by 0 and by a negative period, a change goes untold.
    for (const char* stop : {"CLIPWATCH 0", "CLIPWATCH -5"}) {
        a.send("CLIPWATCH 200");
        a.send(stop);
        ASSERT_NO_FATAL_FAILURE(a.handled());
        a.other.write_text(L"while stopped");
        let_ticks_pass(kPeriod);
    }
    // The sentinel: a watch started again tells the next change.
    a.send("CLIPWATCH 200");
    ASSERT_NO_FATAL_FAILURE(a.handled());
    const DWORD later = a.other.write_text(L"later");
    EXPECT_TRUE(a.lines.wait_for(change(later, false))) << a.lines.text();
    EXPECT_EQ(a.changes(), (std::vector<std::string>{change(theirs, false), change(ours, true),
                                                     change(later, false)}))
        << a.lines.text();
    a.quit();
}
