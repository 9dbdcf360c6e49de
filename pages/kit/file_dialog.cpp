// The common item dialog behind every file and folder picker. UI thread.
#include "pages/kit/file_dialog.h"

#include <shobjidl.h>

#include "common/co_string.h"
#include "common/com_ptr.h"
#include "common/diagnostics.h"
#include "common/guarded.h"
#include "pages/kit/file_types.h"

namespace zelkor::page_kit {
namespace {

using Kind = FileDialogOptions::Kind;

std::optional<std::wstring> file_system_path(IShellItem* item) {
    if (!item) return std::nullopt;
    return take_co_wstring(
        [&](LPWSTR* out) { return item->GetDisplayName(SIGDN_FILESYSPATH, out); });
}

void add_file_types(IFileDialog* dialog, const FileDialogOptions& options) {
    const std::wstring pattern = extension_pattern(options.extensions);
    if (pattern.empty()) return;
    const COMDLG_FILTERSPEC types[] = {{pattern.c_str(), pattern.c_str()}, {L"All files", L"*.*"}};
    if (check_hr(dialog->SetFileTypes(2, types), "SetFileTypes"))
        check_hr(dialog->SetFileTypeIndex(1), "SetFileTypeIndex");
}

void open_in(IFileDialog* dialog, const std::wstring& folder) {
    if (folder.empty()) return;
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return;
    com_ptr<IShellItem> item;
    if (check_hr(SHCreateItemFromParsingName(folder.c_str(), nullptr, IID_IShellItem,
                                             reinterpret_cast<void**>(item.put())),
                 "SHCreateItemFromParsingName"))
        check_hr(dialog->SetFolder(item.get()), "SetFolder");
}

bool prepare(IFileDialog* dialog, const FileDialogOptions& options) {
    FILEOPENDIALOGOPTIONS flags = 0;
    if (!check_hr(dialog->GetOptions(&flags), "GetOptions")) return false;
    if (options.kind == Kind::folder) flags |= FOS_PICKFOLDERS;
    if (options.kind == Kind::open_multi) flags |= FOS_ALLOWMULTISELECT;
    if (!check_hr(dialog->SetOptions(flags), "SetOptions")) return false;
    if (options.kind != Kind::folder) add_file_types(dialog, options);
    if (!options.default_extension.empty())
        check_hr(dialog->SetDefaultExtension(options.default_extension.c_str()),
                 "SetDefaultExtension");
    if (!options.file_name.empty())
        check_hr(dialog->SetFileName(options.file_name.c_str()), "SetFileName");
    open_in(dialog, options.initial_folder);
    return true;
}

std::vector<std::wstring> selected_paths(IFileDialog* dialog, Kind kind) {
    std::vector<std::wstring> paths;
    if (kind == Kind::open_multi) {
        const auto open =
            com_ptr<IFileDialog>::share(dialog).query<IFileOpenDialog>(IID_IFileOpenDialog);
        com_ptr<IShellItemArray> items;
        DWORD count = 0;
        if (!open || !check_hr(open->GetResults(items.put()), "GetResults") ||
            !check_hr(items->GetCount(&count), "GetCount"))
            return paths;
        for (DWORD i = 0; i < count; ++i) {
            com_ptr<IShellItem> item;
            if (!check_hr(items->GetItemAt(i, item.put()), "GetItemAt")) continue;
            if (auto path = file_system_path(item.get())) paths.push_back(std::move(*path));
        }
        return paths;
    }
    com_ptr<IShellItem> item;
    if (check_hr(dialog->GetResult(item.put()), "GetResult"))
        if (auto path = file_system_path(item.get())) paths.push_back(std::move(*path));
    return paths;
}

std::vector<std::wstring> chosen_paths(const FileDialogOptions& options) {
    com_ptr<IFileDialog> dialog;
    const CLSID& cls = options.kind == Kind::save ? CLSID_FileSaveDialog : CLSID_FileOpenDialog;
    if (!check_hr(CoCreateInstance(cls, nullptr, CLSCTX_INPROC_SERVER, IID_IFileDialog,
                                   reinterpret_cast<void**>(dialog.put())),
                  "CoCreateInstance(file dialog)"))
        return {};
    if (!prepare(dialog.get(), options)) return {};
    const HRESULT shown = dialog->Show(options.owner);
    // A cancel is the user's answer, not a failure worth logging.
    if (shown == HRESULT_FROM_WIN32(ERROR_CANCELLED) || !check_hr(shown, "file dialog Show"))
        return {};
    return selected_paths(dialog.get(), options.kind);
}

} // namespace

std::vector<std::wstring> show_file_dialog(const FileDialogOptions& options) {
    std::vector<std::wstring> paths;
    guarded("file dialog", [&] { paths = chosen_paths(options); });
    return paths;
}

} // namespace zelkor::page_kit
