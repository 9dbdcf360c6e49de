// CLIPWRITE's writing: empties the clipboard and puts the image, text, HTML and
// files a request names, in that order. UI thread.
#pragma once

#include <windows.h>

#include "services/clipboard/clipboard_text.h"

namespace zelkor::clipboard {

// False when the clipboard could not be opened: then nothing was written.
// The request is moved in, so its image text is freed once decoded.
bool write_clipboard(HWND owner, WriteRequest request);

} // namespace zelkor::clipboard
