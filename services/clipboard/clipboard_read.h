// The clipboard reads behind GET "clipboard" and "clipboard:count": the JSON
// answer, opening the clipboard with the owner window. A read that finds an
// image saves it as a PNG in the temp folder, one file per clipboard sequence
// number, and deletes the previous one. UI thread.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "services/clipboard/clipboard_text.h"

namespace zelkor::clipboard {

// The reads of one asker, who keeps the PNG of the last image it was answered with.
class ClipboardReads {
  public:
    // `count_only` answers the sequence number alone, without opening the clipboard.
    std::string answer(HWND owner, bool count_only);

  private:
    std::string read_open_clipboard(std::uint32_t sequence);
    void read_image(std::uint32_t sequence, ReadResult& found);

    // The PNG of the last image a read found; it stays on disk for the app.
    std::wstring last_image_file_;
};

} // namespace zelkor::clipboard
