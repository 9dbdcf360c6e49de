#include "services/clipboard/clipboard_read.h"

#include <windows.h>

#include <cstring>
#include <vector>

#include "services/clipboard/clipboard_formats.h"
#include "services/clipboard/clipboard_image.h"
#include "services/clipboard/clipboard_text.h"
#include "services/kit/drop_files.h"
#include "services/kit/hdrop_paths.h"
#include "common/data_transfer_owners.h"
#include "common/diagnostics.h"
#include "common/json_text.h"
#include "common/utf8.h"
#include "common/win_handles.h"

namespace zelkor::clipboard {
namespace {

void read_files(ReadResult& found) {
    if (!IsClipboardFormatAvailable(CF_HDROP)) return;
    const auto paths = shell_data::hdrop_paths(GetClipboardData(CF_HDROP));
    if (!paths) return;
    found.paths = shell_data::paths_json(*paths);
    found.kind = "files";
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

// A 32-bit DIB is read from its bytes, so its alpha is kept; any other image
// through the bitmap handle the system makes of it.
std::optional<DecodedBitmap> clipboard_image() {
    for (const UINT format : {UINT(CF_DIBV5), UINT(CF_DIB)}) {
        if (!IsClipboardFormatAvailable(format)) continue;
        const LockedGlobal block(GetClipboardData(format));
        if (!block.data()) continue;
        if (auto decoded = decode_argb_dib({static_cast<const char*>(block.data()), block.size()}))
            return decoded;
    }
    if (!IsClipboardFormatAvailable(CF_BITMAP)) return std::nullopt;
    const auto bitmap = static_cast<HBITMAP>(GetClipboardData(CF_BITMAP));
    if (!bitmap) return std::nullopt;
    return decode_bitmap(bitmap);
}

} // namespace

void ClipboardReads::read_image(std::uint32_t sequence, ReadResult& found) {
    wchar_t folder[MAX_PATH + 1]{};
    const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
    if (length == 0 || length > MAX_PATH) return;
    const std::wstring path = folder + to_utf16(image_file_name(GetCurrentProcessId(), sequence));
    const auto decoded = clipboard_image();
    if (!decoded) return;
    if (path != last_image_file_ || GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
        if (!last_image_file_.empty() && last_image_file_ != path &&
            !DeleteFileW(last_image_file_.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND)
            log_win32_failure(GetLastError(), "DeleteFileW(last clipboard image)");
        if (!save_png(*decoded, path)) return;
    }
    last_image_file_ = path;
    found.image = json_string(to_utf8(path));
    found.image_size = image_size_json(decoded->width, decoded->height);
    found.kind = "image";
}

std::string ClipboardReads::read_open_clipboard(std::uint32_t sequence) {
    ReadResult found;
    read_files(found);
    if (found.kind == "empty") read_image(sequence, found);
    read_text(found);
    read_html(found);
    return read_answer(sequence, found);
}

std::string ClipboardReads::answer(HWND owner, bool count_only) {
    const std::uint32_t sequence = GetClipboardSequenceNumber();
    if (count_only) return count_answer(sequence);
    const OpenedClipboard opened = open_clipboard(owner);
    if (!opened) return busy_answer(sequence);
    return read_open_clipboard(sequence);
}

} // namespace zelkor::clipboard
