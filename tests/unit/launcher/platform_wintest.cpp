// Win32-side helpers, run under Wine against the real API.
#include <windows.h>
#include <sddl.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include "common/win_handles.h"
#include "launcher/command_line.h"
#include "wire/pipe_security.h"

namespace zelkor {
namespace {

TEST(QuoteArgumentWin, RoundTripsThroughCommandLineToArgvW) {
    const std::vector<std::wstring> originals = {
        L"plain",
        L"",
        L"two words",
        L"trailing\\",
        L"dir with space\\",
        L"dir with spaces\\\\",
        L"quote\"inside",
        L"\\\"already\\\"",
        L"tab\there",
        L"\u00e9t\u00e9 \u4e2d",
        L"a\\\\b c",
        L"\"",
        L"\\",
        L" ",
    };
    std::vector<std::wstring> line_args = {L"C:\\prog.exe", L"--run"};
    line_args.insert(line_args.end(), originals.begin(), originals.end());
    const std::wstring line = L"C:\\prog.exe " + launcher::join_child_command_line(line_args, 2);
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(line.c_str(), &argc);
    ASSERT_NE(argv, nullptr);
    ASSERT_EQ(static_cast<std::size_t>(argc), originals.size() + 1);
    for (std::size_t i = 0; i < originals.size(); ++i)
        EXPECT_EQ(std::wstring(argv[i + 1]), originals[i]) << i;
    LocalFree(argv);
}

wire::SidBytes sid_from_text(const wchar_t* text) {
    PSID sid = nullptr;
    if (!ConvertStringSidToSidW(text, &sid)) return {};
    const auto* p = static_cast<unsigned char*>(sid);
    wire::SidBytes bytes(p, p + GetLengthSid(sid));
    LocalFree(sid);
    return bytes;
}

TEST(PipeIdentity, SameUserNeedsTwoEqualNonEmptySids) {
    const wire::SidBytes own = wire::process_user_sid(GetCurrentProcess());
    ASSERT_FALSE(own.empty());
    EXPECT_TRUE(wire::same_user(own, own));
    EXPECT_FALSE(wire::same_user(own, sid_from_text(L"S-1-5-18")));
    EXPECT_FALSE(wire::same_user(own, {}));
    EXPECT_FALSE(wire::same_user({}, {}));
    wire::SidBytes longer = own;
    longer.push_back(0);
    EXPECT_FALSE(wire::same_user(own, longer));
}

TEST(PipeIdentity, ChecksTheServerOfARealPipeAndRefusesWhatIsNoPipe) {
    const std::wstring name =
        L"\\\\.\\pipe\\zelkor-unit-identity-" + std::to_wstring(GetCurrentProcessId());
    UniqueFile server(CreateNamedPipeW(name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 1, 512,
                                       512, 0, nullptr));
    ASSERT_TRUE(server);
    UniqueFile client(wire::open_pipe_client(name, GENERIC_READ | GENERIC_WRITE, 0));
    ASSERT_TRUE(client);
    EXPECT_TRUE(wire::server_identity_check(client.get()));

    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring file = std::wstring(temp) + L"zelkor-unit-not-a-pipe.txt";
    UniqueFile plain(CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    ASSERT_TRUE(plain);
    EXPECT_FALSE(wire::server_identity_check(plain.get()));
    EXPECT_FALSE(wire::server_identity_check(INVALID_HANDLE_VALUE));
}

} // namespace
} // namespace zelkor
