// The file-type rules of the file dialogs: extension lists as the wire gives
// them and the pattern the dialog filters by. Plain code; any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zelkor::page_kit {

// "md,txt" -> {"md", "txt"}; empty entries are kept (callers skip them).
std::vector<std::wstring> split_extensions(std::wstring_view list);

// "*.md;*.txt" for the non-empty extensions; empty when there are none.
std::wstring extension_pattern(const std::vector<std::wstring>& extensions);

// The first non-empty extension, which a save dialog appends by default.
std::wstring first_extension(const std::vector<std::wstring>& extensions);

} // namespace zelkor::page_kit
