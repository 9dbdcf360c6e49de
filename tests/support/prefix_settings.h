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
        RegSetKeyValueW(HKEY_CURRENT_USER, kKey, Name, REG_DWORD, &light, sizeof light);
    }

  private:
    static constexpr const wchar_t* kKey =
        L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
};

using AppTheme = PersonalizeTheme<kAppsUseLightTheme>;
using TaskbarTheme = PersonalizeTheme<kSystemUsesLightTheme>;

} // namespace peer
