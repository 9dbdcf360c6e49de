/*
 * Turns a locked CF_HDROP block into UTF-8 paths. The names are first found as views into the
 * locked memory, then each is brought to UTF-16, directly or from the ANSI code page, cut to the
 * limit and converted.
 */
#include "services/kit/hdrop_paths.h"

#include <string_view>

#include "common/utf8.h"
#include "common/win_handles.h"
#include "services/kit/drop_files.h"

namespace zelkor::shell_data {
namespace {

constexpr std::size_t kMaxUnits = kHdropPathBuffer - 1;

std::wstring ansi_name(std::string_view bytes) {
    // MultiByteToWideChar fails on a length of zero, so an empty name is answered here.
    if (bytes.empty()) return {};
    const int length = static_cast<int>(std::min<std::size_t>(bytes.size(), 0x7fffffff));
    const int units = MultiByteToWideChar(CP_ACP, 0, bytes.data(), length, nullptr, 0);
    if (units <= 0) return {};
    std::wstring name(static_cast<std::size_t>(units), L'\0');
    MultiByteToWideChar(CP_ACP, 0, bytes.data(), length, name.data(), units);
    // The cut comes after the conversion because the limit counts UTF-16 units, not ANSI bytes.
    if (name.size() > kMaxUnits) name.resize(kMaxUnits);
    return name;
}

} // namespace

std::optional<std::vector<std::string>> hdrop_paths(HGLOBAL block) {
    // Must stay locked until the last path is converted, since the found names point into this
    // memory.
    const LockedGlobal locked(block);
    if (!locked.data()) return std::nullopt;
    const DropFileNames found =
        drop_file_names({static_cast<const char*>(locked.data()), locked.size()});
    std::vector<std::string> paths;
    paths.reserve(found.names.size());
    for (const std::string_view name : found.names)
        paths.push_back(to_utf8(found.wide ? wide_name(name, kMaxUnits) : ansi_name(name)));
    return paths;
}

} // namespace zelkor::shell_data
