// POWER and SOUND. The keep-awake state belongs to the calling thread, the UI
// thread, which lives as long as the process. PlaySoundW comes from winmm,
// looked up on first use so that only SOUND maps it. UI thread.
#include <windows.h>
#include <mmsystem.h>

#include "common/diagnostics.h"
#include "common/system_library.h"
#include "common/utf8.h"
#include "services/os/os_services.h"

namespace zelkor::services {
namespace {

using PlaySoundFn = BOOL WINAPI(LPCWSTR sound, HMODULE module, DWORD flags);

bool play(const std::wstring& name, DWORD kind) {
    // Looked up once: winmm stays mapped for the process, whoever asks.
    static PlaySoundFn* const play_sound_w = system_export<PlaySoundFn>(L"winmm.dll", "PlaySoundW");
    if (!play_sound_w) {
        debug_log("failed: winmm.dll has no PlaySoundW");
        return false;
    }
    // Never the default sound in place of a name that cannot be played.
    return play_sound_w(name.c_str(), nullptr, kind | SND_ASYNC | SND_NODEFAULT) != FALSE;
}

// Whether the user's sound scheme gives the alias a sound. Looked up here
// because an asynchronous PlaySoundW may answer TRUE before it looks.
bool alias_has_sound(const std::wstring& alias) {
    const std::wstring key = L"AppEvents\\Schemes\\Apps\\.Default\\" + alias + L"\\.Current";
    wchar_t file[MAX_PATH] = {};
    DWORD size = sizeof file;
    if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, file,
                     &size) != ERROR_SUCCESS)
        return false;
    return file[0] != L'\0';
}

} // namespace

std::string answer_power(const PowerRequest& request) {
    EXECUTION_STATE flags = ES_CONTINUOUS;
    if (request.system) flags |= ES_SYSTEM_REQUIRED;
    if (request.display) flags |= ES_DISPLAY_REQUIRED;
    return std::string(ok_reply(SetThreadExecutionState(flags) != 0));
}

std::string play_sound(const std::string& name) {
    if (name.empty()) return std::string(ok_reply(MessageBeep(MB_OK) != FALSE));
    const std::wstring wide = to_utf16(name);
    // A name that is no file is taken for a system sound alias.
    const bool is_file = GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES;
    if (!is_file && !alias_has_sound(wide)) return std::string(ok_reply(false));
    return std::string(ok_reply(play(wide, is_file ? SND_FILENAME : SND_ALIAS)));
}

} // namespace zelkor::services
