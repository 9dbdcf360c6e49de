/*
 * Pins, through tables of input and expected result, how version text becomes four numbers, how a
 * runtime folder is judged by the version in its last path part, and how the client DLL's path is
 * built from such a folder.
 */
#include <gtest/gtest.h>

#include "webview/detail/backends/runtime_version.h"
#include "common/utf8.h"

namespace webview::detail {
namespace {

TEST(EngineRuntimeVersion, ParsesUpToFourParts) {
    struct Row {
        std::wstring text;
        runtime_version want;
    };
    // A part that is not wholly digits or exceeds 32 bits counts as 0 and the parts after it keep
    // their places: 4294967295 is kept, 4294967296 becomes 0, and so does "3x". A fifth part is
    // dropped.
    const Row rows[] = {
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
        EXPECT_EQ(parse_version(r.text), r.want) << zelkor::to_utf8(r.text);
}

TEST(EngineRuntimeVersion, AcceptsFoldersFromBuild1150) {
    struct Row {
        std::wstring folder;
        bool accepted;
        std::wstring version;
    };
    // The version text is returned even for a refused folder, as with build 1149. A bare version
    // without a separator, or a path ending in one, yields no version.
    const Row rows[] = {
        {L"C:\\Program Files (x86)\\Runtime\\120.0.2210.91", true, L"120.0.2210.91"},
        {L"C:\\rt\\89.0.1150.0", true, L"89.0.1150.0"},
        {L"C:\\rt\\89.0.1149.0", false, L"89.0.1149.0"},
        {L"120.0.2210.91", false, L""},
        {L"C:\\rt\\120.0.2210.91\\", false, L""},
        {L"", false, L""},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(runtime_folder_accepted(r.folder), r.accepted) << zelkor::to_utf8(r.folder);
        EXPECT_EQ(version_text_of(r.folder), r.version) << zelkor::to_utf8(r.folder);
    }
}

TEST(EngineRuntimeVersion, ClientLibraryPath) {
    const std::wstring tail = L"EBWebView\\x64\\EmbeddedBrowserWebView.dll";
    // A separator is added only when the folder lacks one; a trailing slash of either kind is
    // kept.
    EXPECT_EQ(client_library_path(L"C:\\rt\\120.0.2210.91"), L"C:\\rt\\120.0.2210.91\\" + tail);
    EXPECT_EQ(client_library_path(L"C:\\rt\\1.0.1200.0\\"), L"C:\\rt\\1.0.1200.0\\" + tail);
    EXPECT_EQ(client_library_path(L"C:/rt/1.0.1200.0/"), L"C:/rt/1.0.1200.0/" + tail);
}

} // namespace
} // namespace webview::detail
