// Settings of the whole Wine prefix that every process it starts meanwhile
// reads: a test that changes one is in a suite named PrefixWide*, which runs in
// the prefix-wide slot (zelkor_e2e's PREFIX_WIDE), and the owner puts the
// setting back when it goes.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace peer {

// A setting may change only in the prefix-wide slot, or outside ctest's slots
// (a program run by hand): one left behind by a failure in an ordinary slot
// would reach the tests that run there next.
inline bool in_prefix_wide_slot() {
    wchar_t slot[64] = {};
    const DWORD n = GetEnvironmentVariableW(L"ZELKOR_WINE_SLOT", slot, 64);
    if (n == 0) return true;
    if (n < 64 && std::wstring(slot, n).starts_with(L"wine_prefix_wide-")) return true;
    ADD_FAILURE() << "a prefix-wide setting changed outside the prefix-wide slot: name the suite "
                     "PrefixWide* and declare the program PREFIX_WIDE (tests/e2e/CMakeLists.txt)";
    return false;
}

// The display scale new processes take from LogPixels (96 is 100 %).
class DisplayDpi {
  public:
    explicit DisplayDpi(DWORD dpi) { set(dpi); }
    ~DisplayDpi() { set(96); }
    DisplayDpi(const DisplayDpi&) = delete;
    DisplayDpi& operator=(const DisplayDpi&) = delete;

    static void set(DWORD dpi) {
        if (!in_prefix_wide_slot()) return;
        RegSetKeyValueW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", L"LogPixels", REG_DWORD, &dpi,
                        sizeof dpi);
    }
};

// Swapped mouse buttons (the left-handed setting) while it lives; every
// process of the prefix reads them.
class SwappedButtons {
  public:
    SwappedButtons() {
        if (in_prefix_wide_slot()) SwapMouseButton(TRUE);
    }
    ~SwappedButtons() { SwapMouseButton(FALSE); }
    SwappedButtons(const SwappedButtons&) = delete;
    SwappedButtons& operator=(const SwappedButtons&) = delete;
};

inline constexpr wchar_t kAppsUseLightTheme[] = L"AppsUseLightTheme";
inline constexpr wchar_t kSystemUsesLightTheme[] = L"SystemUsesLightTheme";

// A theme of the Personalize key (0 dark, 1 light): the app's
// (AppsUseLightTheme) or the taskbar's (SystemUsesLightTheme); the value is
// removed again when the owner goes.
template <const wchar_t* Name> class PersonalizeTheme {
  public:
    PersonalizeTheme() = default;
    explicit PersonalizeTheme(DWORD light) { set(light); }
    ~PersonalizeTheme() { RegDeleteKeyValueW(HKEY_CURRENT_USER, kKey, Name); }
    PersonalizeTheme(const PersonalizeTheme&) = delete;
    PersonalizeTheme& operator=(const PersonalizeTheme&) = delete;

    static void set(DWORD light) {
        if (!in_prefix_wide_slot()) return;
        RegSetKeyValueW(HKEY_CURRENT_USER, kKey, Name, REG_DWORD, &light, sizeof light);
    }

  private:
    static constexpr const wchar_t* kKey =
        L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
};

using AppTheme = PersonalizeTheme<kAppsUseLightTheme>;
using TaskbarTheme = PersonalizeTheme<kSystemUsesLightTheme>;

} // namespace peer
