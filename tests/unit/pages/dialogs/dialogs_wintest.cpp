// The dialogs as the UI thread shows them, driven from a second thread of the
// test: relabelled and widened message box buttons, the prompt dialog, and the
// common file dialog with a start folder, a pre-filled name and file types.
#include <gtest/gtest.h>

#include <thread>

#include "common/com_init.h"
#include "common/win_handles.h"
#include "pages/dialogs/dialog_text.h"
#include "pages/kit/file_dialog.h"
#include "pages/dialogs/message_box.h"
#include "tests/support/dialog_driver.h"

using namespace zelkor::dialogs;
using zelkor::page_kit::FileDialogOptions;
using zelkor::page_kit::show_file_dialog;

namespace {

// Runs `show` on this thread while `drive` answers the box it opens on another;
// `drive` gets the box (none when it never came).
template <class Show, class Drive> auto drive_box(const wchar_t* caption, Show show, Drive drive) {
    std::thread driver([&] { drive(peer::wait_dialog_box(GetCurrentProcessId(), caption)); });
    auto result = show();
    driver.join();
    return result;
}

RECT rect_in(HWND child, HWND parent) {
    RECT rect{};
    GetWindowRect(child, &rect);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

int label_width(HWND box, const std::wstring& text) {
    HDC dc = GetDC(box);
    const HGDIOBJ old =
        SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(box, WM_GETFONT, 0, 0)));
    RECT rect{};
    DrawTextW(dc, text.c_str(), -1, &rect, DT_CALCRECT | DT_SINGLELINE);
    SelectObject(dc, old);
    ReleaseDC(box, dc);
    return rect.right - rect.left;
}

struct SeenBox {
    bool found = false;
    std::wstring ok_text, cancel_text;
    RECT ok{}, cancel{}, client{};
    int ok_needed = 0, cancel_needed = 0;
    INT_PTR remembered_width = 0;
    bool subclassed = false;
};

SeenBox look_at(HWND box) {
    SeenBox seen;
    if (!box) return seen;
    seen.found = true;
    HWND ok = GetDlgItem(box, IDOK), cancel = GetDlgItem(box, IDCANCEL);
    seen.ok_text = peer::control_text(ok);
    seen.cancel_text = peer::control_text(cancel);
    seen.ok = rect_in(ok, box);
    seen.cancel = rect_in(cancel, box);
    GetClientRect(box, &seen.client);
    seen.ok_needed = label_width(box, seen.ok_text) + 24;
    seen.cancel_needed = label_width(box, seen.cancel_text) + 24;
    seen.remembered_width = reinterpret_cast<INT_PTR>(GetPropW(box, L"zelkor.msgbox.width"));
    seen.subclassed = GetPropW(box, L"zelkor.msgbox.proc") != nullptr;
    return seen;
}

TEST(DialogBoxes, LongLabelsWidenTheButtonsAndTheBox) {
    const std::wstring ok = prepared_label("Yes, replace every file in the folder", L"");
    const std::wstring cancel = prepared_label("No, keep A&B as they are now", L"");
    SeenBox seen;
    const int answer = drive_box(
        L"Widen test",
        [&] {
            return show_labelled_box(nullptr, L"Short text", L"Widen test",
                                     MB_OKCANCEL | MB_ICONQUESTION, ok, cancel);
        },
        [&](HWND box) {
            seen = look_at(box);
            if (box) peer::press_button(box, IDOK);
        });
    ASSERT_TRUE(seen.found);
    EXPECT_EQ(answer, IDOK);
    EXPECT_EQ(seen.ok_text, L"Yes, replace every file in the folder");
    EXPECT_EQ(seen.cancel_text, L"No, keep A&&B as they are now");
    const int needed = std::max(seen.ok_needed, seen.cancel_needed);
    EXPECT_EQ(seen.ok.right - seen.ok.left, needed);
    EXPECT_EQ(seen.cancel.right - seen.cancel.left, needed);
    EXPECT_LT(seen.ok.right, seen.cancel.left);
    // The box grew: it remembers its old width, and the buttons sit inside it
    // with equal margins.
    EXPECT_TRUE(seen.subclassed);
    EXPECT_GT(seen.remembered_width, 0);
    EXPECT_GT(seen.client.right, seen.remembered_width);
    EXPECT_EQ(seen.ok.left, seen.client.right - seen.cancel.right);
}

TEST(DialogBoxes, ShortLabelsKeepTheButtonsAndTheSecondButtonCancels) {
    SeenBox seen, plain;
    drive_box(
        L"Plain test", [&] { return MessageBoxW(nullptr, L"Text", L"Plain test", MB_OKCANCEL); },
        [&](HWND box) {
            plain = look_at(box);
            if (box) peer::press_button(box, IDCANCEL);
        });
    const int answer = drive_box(
        L"Short test",
        [&] { return show_labelled_box(nullptr, L"Text", L"Short test", MB_OKCANCEL, L"Go", L""); },
        [&](HWND box) {
            seen = look_at(box);
            if (box) peer::press_button(box, IDCANCEL);
        });
    ASSERT_TRUE(seen.found && plain.found);
    EXPECT_EQ(answer, IDCANCEL);
    EXPECT_EQ(seen.ok_text, L"Go");
    EXPECT_EQ(seen.cancel_text, plain.cancel_text);
    EXPECT_EQ(seen.ok.right - seen.ok.left, plain.ok.right - plain.ok.left);
    EXPECT_EQ(seen.client.right, plain.client.right);
    EXPECT_FALSE(seen.subclassed);
}

struct SeenPrompt {
    bool found = false;
    std::wstring message, edit, ok, cancel;
};

std::optional<std::wstring> answer_prompt(const std::wstring& type, int button, SeenPrompt& seen,
                                          const std::wstring& ok_label = L"OK") {
    return drive_box(
        L"Prompt test",
        [&] {
            return show_prompt(nullptr, L"Prompt test", L"Your name?", L"Bob", ok_label, L"Cancel");
        },
        [&](HWND box) {
            if (!box) return;
            seen.found = true;
            seen.message = peer::control_text(GetDlgItem(box, kPromptMessageId));
            HWND edit = GetDlgItem(box, kPromptEditId);
            seen.edit = peer::control_text(edit);
            seen.ok = peer::control_text(GetDlgItem(box, IDOK));
            seen.cancel = peer::control_text(GetDlgItem(box, IDCANCEL));
            peer::set_control_text(edit, type);
            peer::press_button(box, button);
        });
}

TEST(DialogBoxes, PromptGivesTheTextOrNothing) {
    const struct {
        std::wstring type;
        int button;
        std::optional<std::wstring> result;
    } cases[] = {
        {L"Alice", IDOK, L"Alice"},
        {L"", IDOK, L""},
        {L"Alice", IDCANCEL, std::nullopt},
        {std::wstring(3000, L'x'), IDOK, std::wstring(kPromptTextLimit, L'x')},
    };
    for (const auto& c : cases) {
        SeenPrompt seen;
        EXPECT_EQ(answer_prompt(c.type, c.button, seen), c.result) << c.type.size();
        ASSERT_TRUE(seen.found);
        EXPECT_EQ(seen.message, L"Your name?");
        EXPECT_EQ(seen.edit, L"Bob");
        EXPECT_EQ(seen.ok, L"OK");
        EXPECT_EQ(seen.cancel, L"Cancel");
    }
    SeenPrompt seen;
    answer_prompt(L"", IDCANCEL, seen, prepared_label("A&B", L"OK"));
    EXPECT_EQ(seen.ok, L"A&&B");
}

// The edit holds no more than the prompt returns, so nothing the user sees is
// lost: typing stops at the limit, and a longer default text is shown cut.
TEST(DialogBoxes, PromptEditHoldsNoMoreThanItReturns) {
    const std::wstring x2045(2045, L'x');
    const struct {
        std::wstring preset;
        std::wstring typed; // WM_CHAR at the end of the preset text
        std::wstring result;
    } cases[] = {
        {x2045, L"yyyyy", x2045 + L"yy"},
        {std::wstring(kPromptTextLimit, L'x'), L"y", std::wstring(kPromptTextLimit, L'x')},
        {std::wstring(3000, L'x'), L"", std::wstring(kPromptTextLimit, L'x')},
        // A surrogate pair that does not fit is left out whole.
        {std::wstring(kPromptTextLimit - 1, L'x') + L"\U0001F600", L"",
         std::wstring(kPromptTextLimit - 1, L'x')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.preset.size()) + " + " + std::to_string(c.typed.size()));
        bool found = false;
        LRESULT limit = 0, shown = 0;
        const auto result = drive_box(
            L"Prompt limit",
            [&] {
                return show_prompt(nullptr, L"Prompt limit", L"Text?", c.preset, L"OK", L"Cancel");
            },
            [&](HWND box) {
                if (!box) return;
                found = true;
                HWND edit = GetDlgItem(box, kPromptEditId);
                DWORD_PTR answer = 0;
                SendMessageTimeoutW(edit, EM_GETLIMITTEXT, 0, 0, SMTO_BLOCK, 5000, &answer);
                limit = static_cast<LRESULT>(answer);
                const WPARAM end = c.preset.size();
                SendMessageTimeoutW(edit, EM_SETSEL, end, end, SMTO_BLOCK, 5000, &answer);
                for (wchar_t unit : c.typed)
                    SendMessageTimeoutW(edit, WM_CHAR, unit, 1, SMTO_BLOCK, 5000, &answer);
                SendMessageTimeoutW(edit, WM_GETTEXTLENGTH, 0, 0, SMTO_BLOCK, 5000, &answer);
                shown = static_cast<LRESULT>(answer);
                peer::press_button(box, IDOK);
            });
        ASSERT_TRUE(found);
        EXPECT_EQ(limit, static_cast<LRESULT>(kPromptTextLimit));
        ASSERT_TRUE(result);
        EXPECT_EQ(result->size(), c.result.size());
        EXPECT_TRUE(*result == c.result);
        EXPECT_EQ(shown, static_cast<LRESULT>(c.result.size()));
    }
}

class FileDialog : public ::testing::Test {
  protected:
    void SetUp() override {
        HRESULT hr = S_OK;
        com_ = zelkor::initialize_com(COINIT_APARTMENTTHREADED, hr);
        ASSERT_TRUE(SUCCEEDED(hr) || hr == RPC_E_CHANGED_MODE);
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        folder_ = std::wstring(temp) + L"zelkor-dialogs-" + std::to_wstring(GetCurrentProcessId());
        CreateDirectoryW(folder_.c_str(), nullptr);
        // The long form, as the dialog reports paths.
        wchar_t full[MAX_PATH] = {};
        if (GetLongPathNameW(folder_.c_str(), full, MAX_PATH)) folder_ = full;
    }
    void TearDown() override {
        DeleteFileW((folder_ + L"\\notes.md").c_str());
        RemoveDirectoryW(folder_.c_str());
    }
    zelkor::UniqueComInit com_;
    std::wstring folder_;
};

TEST_F(FileDialog, SaveStartsInTheFolderWithTheNameAndAddsTheExtension) {
    std::wstring prefilled;
    std::vector<std::wstring> types;
    const auto paths = drive_box(
        nullptr,
        [&] {
            return show_file_dialog({.kind = FileDialogOptions::Kind::save,
                                     .extensions = {L"md", L"", L"txt"},
                                     .default_extension = L"md",
                                     .file_name = L"draft",
                                     .initial_folder = folder_});
        },
        [&](HWND box) {
            if (!box) return;
            const auto edits = peer::controls_of_class(box, L"Edit");
            if (edits.empty()) return;
            prefilled = peer::control_text(edits.front());
            for (HWND combo : peer::controls_of_class(box, L"ComboBox"))
                for (const std::wstring& item : peer::combo_items(combo))
                    types.push_back(item);
            peer::set_control_text(edits.front(), L"notes");
            peer::press_button(box, IDOK);
        });
    EXPECT_EQ(prefilled, L"draft");
    EXPECT_NE(std::find(types.begin(), types.end(), L"*.md;*.txt"), types.end());
    EXPECT_NE(std::find(types.begin(), types.end(), L"All files"), types.end());
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(lstrcmpiW(paths[0].c_str(), (folder_ + L"\\notes.md").c_str()), 0) << paths[0];
}

TEST_F(FileDialog, CancelGivesNothing) {
    const auto paths = drive_box(
        nullptr,
        [&] {
            FileDialogOptions options;
            options.initial_folder = folder_;
            return show_file_dialog(options);
        },
        [&](HWND box) {
            if (box) peer::press_button(box, IDCANCEL);
        });
    EXPECT_TRUE(paths.empty());
}

} // namespace
