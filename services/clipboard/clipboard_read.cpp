#include "services/clipboard/clipboard_read.h"

#include <windows.h>
#include <shellapi.h>

#include <cstring>
#include <vector>

#include "services/clipboard/clipboard_formats.h"
#include "services/clipboard/clipboard_image.h"
#include "services/clipboard/clipboard_session.h"
#include "services/clipboard/clipboard_text.h"
#include "common/diagnostics.h"
#include "common/json_text.h"
#include "common/utf8.h"
#include "common/win_handles.h"

namespace zelkor::clipboard {
namespace {

// The PNG of the last image a read found; it stays on disk for the app.
std::wstring& last_image_file() {
    static std::wstring path;
    return path;
}

void read_files(ReadResult& found) {
    if (!IsClipboardFormatAvailable(CF_HDROP)) return;
    const auto drop = static_cast<HDROP>(GetClipboardData(CF_HDROP));
    if (!drop) return;
    found.paths = paths_json(hdrop_paths(drop));
    found.kind = "files";
}

void read_image(std::uint32_t sequence, ReadResult& found) {
    if (!IsClipboardFormatAvailable(CF_BITMAP)) return;
    const auto bitmap = static_cast<HBITMAP>(GetClipboardData(CF_BITMAP));
    if (!bitmap) return;
    wchar_t folder[MAX_PATH + 1]{};
    const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
    if (length == 0 || length > MAX_PATH) return;
    const std::wstring path = folder + to_utf16(image_file_name(GetCurrentProcessId(), sequence));
    const auto decoded = decode_bitmap(bitmap);
    if (!decoded) return;
    std::wstring& last = last_image_file();
    if (path != last || GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
        if (!last.empty() && last != path && !DeleteFileW(last.c_str()) &&
            GetLastError() != ERROR_FILE_NOT_FOUND)
            log_win32_failure(GetLastError(), "DeleteFileW(last clipboard image)");
        if (!save_png(*decoded, path)) return;
    }
    last = path;
    found.image = json_string(to_utf8(path));
    found.image_size = image_size_json(decoded->width, decoded->height);
    found.kind = "image";
}

void read_text(ReadResult& found) {
    if (!IsClipboardFormatAvailable(CF_UNICODETEXT)) return;
    const LockedGlobal block(GetClipboardData(CF_UNICODETEXT));
    if (!block.data()) return;
    const auto* units = static_cast<const wchar_t*>(block.data());
    found.text = json_string(to_utf8({units, wcsnlen(units, block.size() / sizeof(wchar_t))}));
    if (found.kind == "empty") found.kind = "text";
}

void read_html(ReadResult& found) {
    const UINT format = RegisterClipboardFormatW(L"HTML Format");
    if (!format || !IsClipboardFormatAvailable(format)) return;
    const LockedGlobal block(GetClipboardData(format));
    if (!block.data()) return;
    const auto* bytes = static_cast<const char*>(block.data());
    // The text ends at its 0, and never beyond the block.
    const std::string_view text(bytes, strnlen(bytes, block.size()));
    if (const auto fragment = html_fragment(text)) found.html = json_string(*fragment);
}

std::string read_open_clipboard(std::uint32_t sequence) {
    ReadResult found;
    read_files(found);
    if (found.kind == "empty") read_image(sequence, found);
    read_text(found);
    read_html(found);
    return read_answer(sequence, found);
}

} // namespace

std::vector<std::string> hdrop_paths(HDROP drop) {
    std::vector<std::string> paths;
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        wchar_t path[kHdropPathBuffer]{};
        DragQueryFileW(drop, i, path, kHdropPathBuffer);
        paths.push_back(to_utf8(path));
    }
    return paths;
}

std::string clipboard_answer(bool count_only) {
    const std::uint32_t sequence = GetClipboardSequenceNumber();
    if (count_only) return count_answer(sequence);
    const OpenedClipboard opened = open_clipboard(clipboard_owner());
    if (!opened) return busy_answer(sequence);
    return read_open_clipboard(sequence);
}

} // namespace zelkor::clipboard
