// The --embed-icon mode: one image becomes a seven-size icon written into the
// resources of another executable, all or nothing.
#include "tools/embed_icon.h"

#include <windows.h>

#include <cstdint>
#include <vector>

#include "tools/icon_group.h"
#include "tools/icon_images.h"
#include "common/diagnostics.h"
#include "common/shell_owners.h"
#include "common/utf8.h"

namespace zelkor::tools {
namespace {

constexpr WORD kNeutralLanguage = 0;

// Release comes first so that the destructor does not end the same update again, whether or not
// writing succeeds.
bool commit(UniqueResourceUpdate& update) {
    return EndUpdateResourceW(update.release(), FALSE);
}

// The const_cast is there because UpdateResourceW takes a non-const pointer.
bool write_resource(HANDLE update, LPCWSTR type, WORD name, const std::vector<std::uint8_t>& data) {
    return UpdateResourceW(update, type, MAKEINTRESOURCEW(name), kNeutralLanguage,
                           const_cast<std::uint8_t*>(data.data()), static_cast<DWORD>(data.size()));
}

int update_failed() {
    zelkor::write_stderr("embed-icon: resource update failed\n");
    return 1;
}

} // namespace

int embed_icon(const std::string& exe_path, const std::string& png_path) {
    if (!start_gdiplus()) return 1;
    const CLSID* encoder = png_encoder();
    if (!encoder) return 1;

    // All images are rendered before the executable is opened, so a bad picture fails without
    // starting an update.
    std::vector<std::vector<std::uint8_t>> images;
    {
        const UniqueGdipImage source = load_image(to_utf16(png_path));
        // A file whose header decodes can still fail when its pixels are drawn.
        for (std::size_t i = 0; source && i < kIconSizes.size(); ++i) {
            auto png = render_square_png(source.get(), kIconSizes[i], *encoder);
            if (!png) break;
            images.push_back(std::move(*png));
        }
        // One check covers both failures: a source that did not load leaves zero images, and a
        // failed render leaves fewer than the full set.
        if (images.size() != kIconSizes.size()) {
            zelkor::write_stderr("embed-icon: cannot read " + png_path + "\n");
            return 1;
        }
    }

    // FALSE keeps the resources already in the executable.
    UniqueResourceUpdate update(BeginUpdateResourceW(to_utf16(exe_path).c_str(), FALSE));
    if (!update) {
        zelkor::write_stderr("embed-icon: cannot open " + exe_path + " for update\n");
        return 1;
    }

    // Ids follow the position: the 16-pixel image gets 1 and the 256-pixel image gets 7.
    std::vector<IconImageEntry> entries;
    for (std::size_t i = 0; i < images.size(); ++i)
        entries.push_back({kIconSizes[i], static_cast<std::uint32_t>(images[i].size()),
                           static_cast<std::uint16_t>(i + 1)});
    const auto group = build_icon_group(entries);
    if (!group) return update_failed();

    // Each image is stored under the id its group entry carries; if the two differed, the group
    // would point at the wrong picture.
    for (std::size_t i = 0; i < images.size(); ++i) {
        if (!write_resource(update.get(), RT_ICON, entries[i].id, images[i]))
            return update_failed();
    }
    if (!write_resource(update.get(), RT_GROUP_ICON, 1, *group)) return update_failed();
    // Nothing reaches the file before this call, so its failure must be reported too.
    if (!commit(update)) return update_failed();
    return 0;
}

} // namespace zelkor::tools
