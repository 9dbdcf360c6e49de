// The clipboard reads behind GET "clipboard" and "clipboard:count": the JSON
// answer, opening the clipboard with the owner window. A read that finds an
// image saves it as a PNG in the temp folder, one file per clipboard sequence
// number, and deletes the previous one. UI thread.
#pragma once

#include <string>

namespace zelkor::clipboard {

// `count_only` answers the sequence number alone, without opening the clipboard.
std::string clipboard_answer(bool count_only);

} // namespace zelkor::clipboard
