// Settings of the whole Wine prefix that every process it starts meanwhile
// reads: a test that changes one runs with no other test beside it (a suite
// named PrefixWide*), and the owner puts the setting back when it goes.
#pragma once

#include <windows.h>

namespace peer {

// The display scale new processes take from LogPixels (96 is 100 %).
class DisplayDpi {
  public:
    explicit DisplayDpi(DWORD dpi) { set(dpi); }
    ~DisplayDpi() { set(96); }
    DisplayDpi(const DisplayDpi&) = delete;
    DisplayDpi& operator=(const DisplayDpi&) = delete;

    static void set(DWORD dpi) {
        RegSetKeyValueW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", L"LogPixels", REG_DWORD, &dpi,
                        sizeof dpi);
    }
};

// The app theme (AppsUseLightTheme: 0 dark, 1 light); the value is removed again
// when the owner goes.
class AppTheme {
  public:
    AppTheme() = default;
    explicit AppTheme(DWORD light) { set(light); }
    ~AppTheme() { RegDeleteKeyValueW(HKEY_CURRENT_USER, kKey, L"AppsUseLightTheme"); }
    AppTheme(const AppTheme&) = delete;
    AppTheme& operator=(const AppTheme&) = delete;

    static void set(DWORD light) {
        RegSetKeyValueW(HKEY_CURRENT_USER, kKey, L"AppsUseLightTheme", REG_DWORD, &light,
                        sizeof light);
    }

  private:
    static constexpr const wchar_t* kKey =
        L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
};

} // namespace peer
