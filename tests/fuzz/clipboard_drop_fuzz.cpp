// Fuzz target for what other programs and the runtime hand the clipboard and
// drag and drop: a CF_HDROP block (the names must lie inside it, without
// their terminators, and read back whole), an "HTML Format" text (the
// fragment lies inside it), a CF_DIB block (never more pixels than it holds)
// and CLIPWRITE's fields with their image field.
// The first byte picks the reader; the rest is the input.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "services/clipboard/clipboard_formats.h"
#include "services/clipboard/clipboard_text.h"
#include "services/kit/drop_files.h"
#include "wire/wire_text.h"

using namespace zelkor;

namespace {

bool inside(std::string_view part, std::string_view whole) {
    return part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size();
}

void file_list(std::string_view block) {
    const shell_data::DropFileNames found = shell_data::drop_file_names(block);
    const std::size_t unit = found.wide ? 2 : 1;
    for (const std::string_view name : found.names) {
        if (!inside(name, block) || name.empty() || name.size() % unit) __builtin_trap();
        if (name.data() < block.data() + 20) __builtin_trap(); // never the header
        for (std::size_t at = 0; at < name.size(); at += unit)
            if (name[at] == 0 && (unit == 1 || name[at + 1] == 0)) __builtin_trap();
        if (found.wide &&
            shell_data::wide_name(name, 259).size() != std::min<std::size_t>(name.size() / 2, 259))
            __builtin_trap();
    }
}

void html(std::string_view text) {
    if (const auto fragment = clipboard::html_fragment(text))
        if (!inside(*fragment, text)) __builtin_trap();
}

void dib(std::string_view block) {
    if (const auto image = clipboard::argb_of_dib(block)) {
        const std::size_t count = std::size_t{image->width} * image->height;
        if (count == 0 || image->pixels.size() != count || count * 4 > block.size())
            __builtin_trap();
    }
}

void clipwrite(std::string_view fields) {
    const clipboard::WriteRequest request = clipboard::write_request_of(wire::split_tabs(fields));
    for (const std::string& path : request.paths)
        if (path.empty()) __builtin_trap();
    const std::string_view base64 = clipboard::base64_part(request.image);
    if (!inside(base64, request.image) && !base64.empty()) __builtin_trap();
    if (clipboard::may_name_file(request.image) && request.image.empty()) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 4) {
    case 0:
        file_list(input);
        break;
    case 1:
        html(input);
        break;
    case 2:
        dib(input);
        break;
    default:
        clipwrite(input);
    }
    return 0;
}
