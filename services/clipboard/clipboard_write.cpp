#include "services/clipboard/clipboard_write.h"

#include <cstring>

#include "services/clipboard/clipboard_formats.h"
#include "services/clipboard/clipboard_image.h"
#include "services/kit/drop_files.h"
#include "common/data_transfer_owners.h"
#include "common/diagnostics.h"
#include "common/utf8.h"
#include "common/win_handles.h"

namespace zelkor::clipboard {
namespace {

// Hands a copy of the bytes to the clipboard, which then owns the block.
void put_block(UINT format, const void* bytes, std::size_t size, const char* what) {
    UniqueGlobal block(GlobalAlloc(GMEM_MOVEABLE, size));
    if (!block) {
        log_win32_failure(GetLastError(), what);
        return;
    }
    {
        const LockedGlobal target(block.get());
        if (!target.data()) return;
        std::memcpy(target.data(), bytes, size);
    }
    if (SetClipboardData(format, block.get()))
        block.release();
    else
        log_win32_failure(GetLastError(), what);
}

void put_text(const std::string& text) {
    const std::wstring units = to_utf16(text);
    put_block(CF_UNICODETEXT, units.c_str(), (units.size() + 1) * sizeof(wchar_t),
              "SetClipboardData(CF_UNICODETEXT)");
}

void put_html(const std::string& fragment) {
    const UINT format = RegisterClipboardFormatW(L"HTML Format");
    if (!format) {
        log_win32_failure(GetLastError(), "RegisterClipboardFormatW(HTML Format)");
        return;
    }
    const std::string text = html_format_text(fragment);
    put_block(format, text.c_str(), text.size() + 1, "SetClipboardData(HTML Format)");
}

void put_files(const std::vector<std::string>& paths) {
    std::vector<std::wstring> units;
    for (const std::string& path : paths)
        units.push_back(to_utf16(path));
    const std::vector<std::uint8_t> block = shell_data::drop_files_block(units);
    put_block(CF_HDROP, block.data(), block.size(), "SetClipboardData(CF_HDROP)");
}

} // namespace

bool write_clipboard(HWND owner, WriteRequest request) {
    const OpenedClipboard opened = open_clipboard(owner);
    if (!opened) return false;
    if (!EmptyClipboard()) log_win32_failure(GetLastError(), "EmptyClipboard");
    if (!request.image.empty()) {
        UniqueGlobal dib = dib_of_image_field(std::move(request.image));
        if (dib && SetClipboardData(CF_DIB, dib.get()))
            dib.release();
        else if (dib)
            log_win32_failure(GetLastError(), "SetClipboardData(CF_DIB)");
    }
    if (!request.plain_text().empty()) put_text(request.plain_text());
    if (!request.html.empty()) put_html(request.html);
    if (!request.paths.empty()) put_files(request.paths);
    return true;
}

} // namespace zelkor::clipboard
