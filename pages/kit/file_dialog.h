// The common file dialog, one for every caller: DLG's open, save, folder and
// multi-select pickers and the downloads area's "save as". Modal on the
// calling thread, which must be a COM apartment thread (the UI thread).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace zelkor::page_kit {

struct FileDialogOptions {
    enum class Kind { open, open_multi, save, folder };
    Kind kind = Kind::open;
    HWND owner = nullptr;
    // Without dots ("md", "txt"); empty ones are skipped. They become one
    // "*.md;*.txt" file type beside "All files". Ignored for folders.
    std::vector<std::wstring> extensions;
    // Appended by the dialog to a typed name without one (save dialogs).
    std::wstring default_extension;
    // Pre-filled name (save dialogs).
    std::wstring file_name;
    // Where the dialog opens, when that folder exists.
    std::wstring initial_folder;
};

// The chosen file-system paths: one for open, save and folder, one or more
// for open_multi. Empty when the user cancelled or the dialog failed.
std::vector<std::wstring> show_file_dialog(const FileDialogOptions& options);

} // namespace zelkor::page_kit
