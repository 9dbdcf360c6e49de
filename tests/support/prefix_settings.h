// Settings of the whole Wine prefix that every process it starts meanwhile
// reads: a test that changes one runs with no other test beside it (a suite
// named PrefixWide*), and the owner puts the setting back when it goes.
#pragma once

#include <windows.h>

namespace peer {

// The display scale new processes take from LogPixels (96 is 100 %).
class display_dpi {
  public:
    explicit display_dpi(DWORD dpi) { set(dpi); }
    ~display_dpi() { set(96); }
    display_dpi(const display_dpi&) = delete;
    display_dpi& operator=(const display_dpi&) = delete;

    static void set(DWORD dpi) {
        RegSetKeyValueW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", L"LogPixels", REG_DWORD, &dpi,
                        sizeof dpi);
    }
};

// The app theme (AppsUseLightTheme: 0 dark, 1 light); the value is removed again
// when the owner goes.
class app_theme {
  public:
    app_theme() = default;
    explicit app_theme(DWORD light) { set(light); }
    ~app_theme() { RegDeleteKeyValueW(HKEY_CURRENT_USER, key, L"AppsUseLightTheme"); }
    app_theme(const app_theme&) = delete;
    app_theme& operator=(const app_theme&) = delete;

    static void set(DWORD light) {
        RegSetKeyValueW(HKEY_CURRENT_USER, key, L"AppsUseLightTheme", REG_DWORD, &light,
                        sizeof light);
    }

  private:
    static constexpr const wchar_t* key =
        L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
};

} // namespace peer
