#include "pages/kit/file_types.h"

namespace zelkor::page_kit {

std::vector<std::wstring> split_extensions(std::wstring_view list) {
    std::vector<std::wstring> out;
    if (list.empty()) return out;
    for (;;) {
        const std::size_t comma = list.find(L',');
        out.emplace_back(list.substr(0, comma));
        if (comma == std::wstring_view::npos) return out;
        list.remove_prefix(comma + 1);
    }
}

std::wstring extension_pattern(const std::vector<std::wstring>& extensions) {
    std::wstring pattern;
    for (const std::wstring& extension : extensions) {
        if (extension.empty()) continue;
        if (!pattern.empty()) pattern += L';';
        pattern += L"*." + extension;
    }
    return pattern;
}

std::wstring first_extension(const std::vector<std::wstring>& extensions) {
    for (const std::wstring& extension : extensions)
        if (!extension.empty()) return extension;
    return {};
}

} // namespace zelkor::page_kit
