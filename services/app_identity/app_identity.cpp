#include "services/app_identity/app_identity.h"

#include <objbase.h>
#include <propsys.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <optional>

#include "common/com_ptr.h"
#include "common/diagnostics.h"
#include "common/system_library.h"
#include "common/utf8.h"

namespace zelkor::app_identity {
namespace {

// The property keys of the app user model (propkey.h's values).
constexpr GUID kAppUserModelKeys = {
    0x9f4c2855, 0x9f79, 0x4b39, {0xa8, 0xd0, 0xe1, 0xd4, 0x2d, 0xe1, 0xd5, 0xf3}};
constexpr PROPERTYKEY kAppUserModelId = {kAppUserModelKeys, 5};
constexpr PROPERTYKEY kRelaunchCommand = {kAppUserModelKeys, 2};
constexpr PROPERTYKEY kRelaunchDisplayName = {kAppUserModelKeys, 4};
constexpr PROPERTYKEY kRelaunchIcon = {kAppUserModelKeys, 3};

// A VT_LPWSTR value that points into `text`, which outlives the call it is used in.
PROPVARIANT text_value(const std::wstring& text) {
    PROPVARIANT value;
    PropVariantInit(&value);
    value.vt = VT_LPWSTR;
    value.pwszVal = const_cast<wchar_t*>(text.c_str());
    return value;
}

bool set_text(IPropertyStore* store, const PROPERTYKEY& key, const std::wstring& text) {
    PROPVARIANT value = text_value(text);
    return check_hr(store->SetValue(key, value), "IPropertyStore::SetValue");
}

using GetWindowStore = HRESULT WINAPI(HWND, REFIID, void**);

GetWindowStore* window_store_getter() {
    // Looked up once: shell32 stays mapped for the process.
    static GetWindowStore* const getter =
        system_export<GetWindowStore>(L"shell32.dll", "SHGetPropertyStoreForWindow");
    return getter;
}

struct LinkState {
    std::wstring raw_path;
    std::optional<std::wstring> id;
};

// What an existing shortcut says; nothing when it cannot be read.
std::optional<LinkState> read_link(const std::wstring& file) {
    com_ptr<IShellLinkW> link;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(link.put()))))
        return std::nullopt;
    auto persist = link.query<IPersistFile>(IID_IPersistFile);
    if (!persist || FAILED(persist->Load(file.c_str(), STGM_READ))) return std::nullopt;
    LinkState state;
    wchar_t path[MAX_PATH] = {};
    if (SUCCEEDED(link->GetPath(path, MAX_PATH, nullptr, SLGP_RAWPATH))) state.raw_path = path;
    if (auto store = link.query<IPropertyStore>(IID_IPropertyStore)) {
        PROPVARIANT value;
        PropVariantInit(&value);
        if (SUCCEEDED(store->GetValue(kAppUserModelId, &value)) && value.vt == VT_LPWSTR &&
            value.pwszVal)
            state.id = value.pwszVal;
        PropVariantClear(&value);
    }
    return state;
}

void write_link(const std::wstring& folder, const std::wstring& file, const std::wstring& target,
                const std::wstring& app_id) {
    com_ptr<IShellLinkW> link;
    if (!check_hr(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   reinterpret_cast<void**>(link.put())),
                  "CoCreateInstance(ShellLink)"))
        return;
    check_hr(link->SetPath(target.c_str()), "IShellLinkW::SetPath");
    // The shell may keep no id in a link (Wine does not); the link is still written.
    if (auto store = link.query<IPropertyStore>(IID_IPropertyStore))
        if (set_text(store.get(), kAppUserModelId, app_id))
            check_hr(store->Commit(), "IPropertyStore::Commit");
    SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
    if (auto persist = link.query<IPersistFile>(IID_IPersistFile))
        check_hr(persist->Save(file.c_str(), TRUE), "IPersistFile::Save");
}

std::wstring programs_folder() {
    wchar_t appdata[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, appdata)))
        return {};
    return std::wstring(appdata) + L"\\Microsoft\\Windows\\Start Menu\\Programs";
}

std::wstring own_module_path() {
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    return std::wstring(path, length < MAX_PATH ? length : 0);
}

} // namespace

void set_window_identity(HWND window, const host::AppFacts& facts) {
    const std::wstring exe = to_utf16(facts.settings.app_exe);
    if (exe.empty() || !IsWindow(window)) return;
    GetWindowStore* getter = window_store_getter();
    if (!getter) return;
    com_ptr<IPropertyStore> store;
    if (!check_hr(getter(window, IID_IPropertyStore, reinterpret_cast<void**>(store.put())),
                  "SHGetPropertyStoreForWindow") ||
        !store)
        return;
    const WindowIdentity identity = window_identity(facts.app_name, exe);
    set_text(store.get(), kAppUserModelId, identity.app_id);
    set_text(store.get(), kRelaunchCommand, identity.relaunch_command);
    set_text(store.get(), kRelaunchDisplayName, identity.display_name);
    set_text(store.get(), kRelaunchIcon, identity.icon_resource);
    check_hr(store->Commit(), "IPropertyStore::Commit");
}

std::wstring shortcut_path(const std::wstring& name) {
    const std::wstring folder = programs_folder();
    return folder.empty() ? folder : folder + L"\\" + name + L".lnk";
}

void ensure_shortcut(const host::AppFacts& facts) {
    const std::wstring folder = programs_folder();
    if (folder.empty()) return;
    const std::wstring id = app_id(facts.app_name);
    const std::wstring file = folder + L"\\" + shortcut_name(facts.app_name) + L".lnk";
    std::wstring target = to_utf16(facts.settings.app_exe);
    if (target.empty()) target = own_module_path();
    if (GetFileAttributesW(file.c_str()) != INVALID_FILE_ATTRIBUTES)
        if (const auto link = read_link(file))
            if (shortcut_up_to_date(link->raw_path, link->id, target, id)) return;
    write_link(folder, file, target, id);
}

} // namespace zelkor::app_identity
