#include <gtest/gtest.h>

#include "webview/detail/backends/runtime_version.h"
#include "webview/detail/utf.h"

namespace webview::detail {
namespace {

TEST(EngineRuntimeVersion, ParsesUpToFourParts) {
    struct row {
        std::wstring text;
        runtime_version want;
    };
    const row rows[] = {
        {L"120.0.2210.91", {120, 0, 2210, 91}},
        {L"1.2.3.4.5", {1, 2, 3, 4}},
        {L"1.2", {1, 2, 0, 0}},
        {L"", {0, 0, 0, 0}},
        {L"1..3", {1, 0, 3, 0}},
        {L"a.2.b.4", {0, 2, 0, 4}},
        {L"-1.2.3.4", {0, 2, 3, 4}},
        {L"1.2.4294967295.4294967296", {1, 2, 4294967295u, 0}},
        {L"1.2.3x.4", {1, 2, 0, 4}},
        {L"99999999999999999999.1", {0, 1, 0, 0}},
    };
    for (const auto& r : rows)
        EXPECT_EQ(parse_version(r.text), r.want) << narrow_or_empty(r.text);
}

TEST(EngineRuntimeVersion, AcceptsFoldersFromBuild1150) {
    struct row {
        std::wstring folder;
        bool accepted;
        std::wstring version;
    };
    const row rows[] = {
        {L"C:\\Program Files (x86)\\Runtime\\120.0.2210.91", true, L"120.0.2210.91"},
        {L"C:\\rt\\89.0.1150.0", true, L"89.0.1150.0"},
        {L"C:\\rt\\89.0.1149.0", false, L"89.0.1149.0"},
        {L"120.0.2210.91", false, L""},
        {L"C:\\rt\\120.0.2210.91\\", false, L""},
        {L"", false, L""},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(runtime_folder_accepted(r.folder), r.accepted) << narrow_or_empty(r.folder);
        EXPECT_EQ(version_text_of(r.folder), r.version) << narrow_or_empty(r.folder);
    }
}

TEST(EngineRuntimeVersion, ClientLibraryPath) {
    const std::wstring tail = L"EBWebView\\x64\\EmbeddedBrowserWebView.dll";
    EXPECT_EQ(client_library_path(L"C:\\rt\\120.0.2210.91"), L"C:\\rt\\120.0.2210.91\\" + tail);
    EXPECT_EQ(client_library_path(L"C:\\rt\\1.0.1200.0\\"), L"C:\\rt\\1.0.1200.0\\" + tail);
    EXPECT_EQ(client_library_path(L"C:/rt/1.0.1200.0/"), L"C:/rt/1.0.1200.0/" + tail);
}

TEST(EngineUtf, StrictConversions) {
    struct row {
        std::string utf8;
        std::optional<std::wstring> utf16;
    };
    const row rows[] = {
        {"", L""},
        {"abc", L"abc"},
        {"caf\xc3\xa9", L"caf\u00e9"},
        {"\xe4\xb8\xad", L"\u4e2d"},
        {"\xf0\x9f\x98\x80", std::wstring{wchar_t(0xD83D), wchar_t(0xDE00)}},
        {"a\xff", std::nullopt},
        {"\xc3", std::nullopt},
        {"\xc0\xaf", std::nullopt},
        {"\xe0\x80\xaf", std::nullopt},
        {"\xed\xa0\x80", std::nullopt},
        {"\xf4\x90\x80\x80", std::nullopt},
        {"\xe4\xb8", std::nullopt},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(utf8_to_utf16(r.utf8), r.utf16) << r.utf8;
        if (r.utf16) {
            EXPECT_EQ(utf16_to_utf8(*r.utf16), r.utf8) << r.utf8;
        }
    }
    const std::wstring lone_high{L'x', wchar_t(0xD800), L'y'};
    const std::wstring lone_low{wchar_t(0xDC00)};
    const std::wstring high_at_end{wchar_t(0xD800)};
    EXPECT_EQ(utf16_to_utf8(lone_high), std::nullopt);
    EXPECT_EQ(utf16_to_utf8(lone_low), std::nullopt);
    EXPECT_EQ(utf16_to_utf8(high_at_end), std::nullopt);
    EXPECT_EQ(widen_or_empty("ok\xff"), L"");
    EXPECT_EQ(narrow_or_empty(lone_low), "");
}

} // namespace
} // namespace webview::detail
