// The icon embedding mode of the real launcher: the images read back from the
// modified executable, its other resources, and the failures that must leave the
// executable as it was. Input images are drawn here with GDI+.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "peer.h"
#include "tools/icon_group.h"
#include "tools/icon_images.h"

namespace {

using namespace std::chrono_literals;
using namespace Gdiplus;
using namespace Gdiplus::DllExports;
using zelkor::tools::kIconSizes;

// The top byte is alpha, so the three colours are opaque. Red and blue differ by 0xe0 - 0x10 = 208
// in two channels, far beyond the 48 that near_colour() allows, so one can't pass for the other.
constexpr ARGB kTeal = 0xff108070;
constexpr ARGB kRed = 0xffe01010;
constexpr ARGB kBlue = 0xff1010e0;

// The tests read this program or copy it; embed() is given the copies, so the built fixture stays
// as the unmodified reference.
std::wstring fixture_exe() {
    return peer::windows_path(ZELKOR_ICON_FIXTURE);
}

// Asks `pixel` for the colour at each x, y, row by row, and saves the result as a PNG. Returns
// false if GDI+ or its PNG encoder is unavailable, or if creating or saving the bitmap fails.
bool write_png(const std::wstring& path, int width, int height,
               const std::function<ARGB(int, int)>& pixel) {
    if (!zelkor::tools::start_gdiplus() || !zelkor::tools::png_encoder()) return false;
    std::vector<ARGB> pixels(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[static_cast<std::size_t>(y) * width + x] = pixel(x, y);
    // The bitmap made from a caller's buffer uses that memory instead of copying it. `pixels` is
    // declared before `bitmap` and so is destroyed after it, which keeps the buffer alive through
    // the save.
    GpBitmap* raw = nullptr;
    if (GdipCreateBitmapFromScan0(width, height, width * 4, PixelFormat32bppARGB,
                                  reinterpret_cast<BYTE*>(pixels.data()), &raw) != Ok)
        return false;
    const zelkor::tools::UniqueGdipImage bitmap(raw);
    return GdipSaveImageToFile(bitmap.get(), path.c_str(), zelkor::tools::png_encoder(), nullptr) ==
           Ok;
}

// The path is plain concatenation, so `folder` must end with a backslash. A failed copy is
// reported as a non-fatal failure and the path is still returned, so the caller's later checks run
// against whatever is there.
std::wstring copy_of(const std::wstring& source, const std::wstring& folder,
                     const std::wstring& name) {
    const std::wstring exe = folder + name;
    // Scratch names can repeat across runs (Wine reuses process ids): clear a
    // read-only copy left by an earlier run so that it can be replaced.
    SetFileAttributesW(exe.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_TRUE(CopyFileW(source.c_str(), exe.c_str(), FALSE)) << peer::narrow(exe);
    return exe;
}

std::wstring copy_of_fixture(const std::wstring& folder, const std::wstring& name) {
    return copy_of(fixture_exe(), folder, name);
}

// `exit_code` stays empty when the tool did not start or ran past its time limit. Comparing it
// with an optional holding 0 or 1 therefore fails in those cases too, with no separate check.
struct ToolRun {
    std::optional<DWORD> exit_code;
    std::string err;
};

ToolRun embed(const std::wstring& exe, const std::wstring& png) {
    peer::Process tool(peer::launcher_command({L"--embed-icon", exe, png}));
    if (!tool.started()) return {};
    const auto code = tool.wait(60s);
    // A tool that hangs is killed, so it can't hold the executable open while the rest of the test
    // runs.
    if (!code) tool.kill();
    return {code, tool.stderr_text()};
}

// Empty if the program does not start or has not ended within 30 seconds. The fixture run without
// arguments is expected to end with 7, a code that can't be mistaken for a plain success.
std::optional<DWORD> run_program(const std::wstring& exe) {
    peer::Process program(peer::quoted(exe));
    if (!program.started()) return std::nullopt;
    return program.wait(30s);
}

struct ModuleTraits {
    static HMODULE invalid() noexcept { return nullptr; }
    static void close(HMODULE module) noexcept { FreeLibrary(module); }
};
using UniqueModule = zelkor::UniqueResource<ModuleTraits>;

// Loading as a data file maps the resources without running any code of the module. The mapping
// lasts as long as the returned object, so release it before the same file is to be modified.
UniqueModule open_resources(const std::wstring& path) {
    return UniqueModule(LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
}

// Copies the bytes out, so the result stays valid after the module is freed. Empty means the
// resource was not found or could not be loaded; a resource of no bytes would give an empty string
// instead.
std::optional<std::string> resource(HMODULE module, LPCWSTR type, WORD name, WORD language = 0) {
    HRSRC found = FindResourceExW(module, type, MAKEINTRESOURCEW(name), language);
    if (!found) return std::nullopt;
    const void* data = LockResource(LoadResource(module, found));
    if (!data) return std::nullopt;
    return std::string(static_cast<const char*>(data), SizeofResource(module, found));
}

// Goes through unsigned char because plain char may be signed: the byte 0x89 must read as 137, not
// as a negative number that would spoil the shifts below. The position is not checked here;
// callers check the size first.
unsigned u8(const std::string& b, std::size_t at) {
    return static_cast<unsigned char>(b[at]);
}
// Low byte first, as icon directories store numbers: the bytes 0x34 0x12 give 0x34 | 0x12 << 8 =
// 0x1234. The shift binds tighter than the bitwise or.
unsigned le16(const std::string& b, std::size_t at) {
    return u8(b, at) | u8(b, at + 1) << 8;
}
std::uint32_t le32(const std::string& b, std::size_t at) {
    return le16(b, at) | le16(b, at + 2) << 16;
}
// High byte first, as PNG stores numbers: the bytes 00 00 01 00 give 256, where le32() would read
// 65536.
std::uint32_t be32(const std::string& b, std::size_t at) {
    return u8(b, at) << 24 | u8(b, at + 1) << 16 | u8(b, at + 2) << 8 | u8(b, at + 3);
}

// One directory entry, its fields widened from bytes and words. A width or height of 0 stands for
// 256, which does not fit in a byte. `bytes` is the length of the image and `id` the name of the
// RT_ICON resource that holds it.
struct GroupEntry {
    unsigned width, height, colours, reserved, planes, bits;
    std::uint32_t bytes;
    unsigned id;
};
struct GroupDirectory {
    unsigned reserved, type;
    std::vector<GroupEntry> entries;
};

// A group is a 6-byte header and then 14 bytes for each image; unlike the 16-byte entries of an
// .ico file, these end in a 2-byte resource id instead of a file offset.
std::optional<GroupDirectory> parse_group(const std::string& data) {
    if (data.size() < 6) return std::nullopt;
    GroupDirectory dir{le16(data, 0), le16(data, 2), {}};
    const unsigned count = le16(data, 4);
    // The size must match exactly, so cut-off data and trailing bytes are both refused, and the
    // reads in the loop stay within the data. Seven images need 6 + 14 * 7 = 104 bytes.
    if (data.size() != 6 + 14u * count) return std::nullopt;
    for (unsigned i = 0; i < count; ++i) {
        const std::size_t at = 6 + 14u * i;
        dir.entries.push_back({u8(data, at), u8(data, at + 1), u8(data, at + 2), u8(data, at + 3),
                               le16(data, at + 4), le16(data, at + 6), le32(data, at + 8),
                               le16(data, at + 12)});
    }
    return dir;
}

// Width and height from the IHDR chunk of a PNG file.
std::optional<std::pair<std::uint32_t, std::uint32_t>> png_dimensions(const std::string& png) {
    // 24 bytes cover the 8-byte signature, the chunk's length and type at 8 and 12, and the width
    // and height at 16 and 20. compare() returns 0 for a match, so a nonzero result means this is
    // not a PNG starting with IHDR.
    if (png.size() < 24 || png.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 ||
        png.compare(12, 4, "IHDR"))
        return std::nullopt;
    return std::pair{be32(png, 16), be32(png, 20)};
}

// A PNG file ends with its empty IEND chunk; anything after it is not part of it.
bool ends_at_iend(const std::string& png) {
    // The length is given because the literal begins with zero bytes and would otherwise make an
    // empty string. The 12 bytes are a chunk length of 0, the type IEND and its checksum.
    static const std::string iend("\0\0\0\0IEND\xae\x42\x60\x82", 12);
    return png.size() >= iend.size() &&
           png.compare(png.size() - iend.size(), iend.size(), iend) == 0;
}

struct StreamTraits {
    static IStream* invalid() noexcept { return nullptr; }
    static void close(IStream* stream) noexcept { stream->Release(); }
};

// A decoded image; GDI+ reads from the stream for as long as the bitmap lives.
struct DecodedImage {
    // Members are destroyed in reverse order, so declaring the stream first makes the bitmap go
    // before it. Swapping the two would leave the bitmap with a released stream.
    zelkor::UniqueResource<StreamTraits> stream;
    zelkor::tools::UniqueGdipImage bitmap;

    // Empty if GDI+ refuses, for instance for a position outside the image. The cast holds because
    // decode() stores nothing but bitmaps in `bitmap`.
    std::optional<ARGB> pixel(int x, int y) const {
        ARGB value = 0;
        if (GdipBitmapGetPixel(reinterpret_cast<GpBitmap*>(bitmap.get()), x, y, &value) != Ok)
            return std::nullopt;
        return value;
    }
    // The results of the calls are not looked at: a failure leaves 0 in place, which no expected
    // size equals.
    std::pair<UINT, UINT> size() const {
        UINT width = 0, height = 0;
        GdipGetImageWidth(bitmap.get(), &width);
        GdipGetImageHeight(bitmap.get(), &height);
        return {width, height};
    }
};

// Wraps a copy of the bytes in a memory stream and lets GDI+ decode from it. On any failure the
// result has no bitmap, so callers test `bitmap` before using the image.
DecodedImage decode(const std::string& png) {
    DecodedImage image;
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, png.size());
    if (!memory) return image;
    std::memcpy(GlobalLock(memory), png.data(), png.size());
    GlobalUnlock(memory);
    IStream* stream = nullptr;
    // TRUE hands the memory block to the stream, which frees it on its last release. Only when the
    // stream was not created is the block still ours to free.
    if (FAILED(CreateStreamOnHGlobal(memory, TRUE, &stream))) {
        GlobalFree(memory);
        return image;
    }
    // The stream is owned before decoding starts, so it is released even if the data turns out not
    // to be an image.
    image.stream.reset(stream);
    GpBitmap* bitmap = nullptr;
    if (GdipCreateBitmapFromStream(stream, &bitmap) == Ok) image.bitmap.reset(bitmap);
    return image;
}

// Compares alpha, red, green and blue one byte at a time, since scaling may shift a colour a
// little. A difference of 48 passes and 49 fails. Alpha counts as well: a transparent pixel
// against an opaque colour differs by 255 and fails.
bool near_colour(std::optional<ARGB> got, ARGB want) {
    if (!got) return false;
    for (int shift = 0; shift < 32; shift += 8) {
        // Converted to int so that the differences below can go negative; unsigned values would
        // wrap around.
        const int a = static_cast<int>(*got >> shift & 0xff),
                  b = static_cast<int>(want >> shift & 0xff);
        if (a - b > 48 || b - a > 48) return false;
    }
    return true;
}

std::string hex(std::optional<ARGB> value) {
    if (!value) return "none";
    char text[16];
    std::snprintf(text, sizeof text, "%08lx", static_cast<unsigned long>(*value));
    return text;
}

// Resource types and names are either small integers carried in the pointer itself or real
// strings. The test comes first because reading an integer as a string would follow an invalid
// pointer. RT_ICON becomes "3" and RT_GROUP_ICON "14".
std::string resource_id(LPCWSTR id) {
    return IS_INTRESOURCE(id) ? std::to_string(reinterpret_cast<ULONG_PTR>(id)) : peer::narrow(id);
}

// Every resource of a module, keyed "type/name/language", with its bytes.
std::map<std::string, std::string> all_resources(HMODULE module) {
    // The enumeration callbacks are plain function pointers and can't capture, so the map travels
    // through their LONG_PTR argument. The calls return only after the last callback, so a pointer
    // to this local stays valid throughout.
    struct Walk {
        HMODULE module;
        std::map<std::string, std::string> found;
    } walk{module, {}};
    EnumResourceTypesW(
        module,
        [](HMODULE m, LPWSTR type, LONG_PTR w) -> BOOL {
            return EnumResourceNamesW(
                m, type,
                [](HMODULE m, LPCWSTR type, LPWSTR name, LONG_PTR w) -> BOOL {
                    return EnumResourceLanguagesW(
                        m, type, name,
                        [](HMODULE m, LPCWSTR type, LPCWSTR name, WORD language,
                           LONG_PTR w) -> BOOL {
                            auto& walk = *reinterpret_cast<Walk*>(w);
                            HRSRC found = FindResourceExW(m, type, name, language);
                            const void* data =
                                found ? LockResource(LoadResource(m, found)) : nullptr;
                            // A resource that can't be read keeps its key with a marker as its
                            // content, so it does not silently drop out of the comparison of keys.
                            walk.found[resource_id(type) + "/" + resource_id(name) + "/" +
                                       std::to_string(language)] =
                                data ? std::string(static_cast<const char*>(data),
                                                   SizeofResource(m, found))
                                     : std::string("(unreadable)");
                            // TRUE asks for the next item; FALSE would end the enumeration early.
                            return TRUE;
                        },
                        w);
                },
                w);
        },
        reinterpret_cast<LONG_PTR>(&walk));
    return walk.found;
}

bool is_icon(const std::string& key) {
    // The slash belongs to the prefix: with "3" alone, a type such as 30 would count as an icon
    // too.
    const std::string icon = resource_id(RT_ICON) + "/", group = resource_id(RT_GROUP_ICON) + "/";
    return key.starts_with(icon) || key.starts_with(group);
}

std::set<std::string> keys_of(const std::map<std::string, std::string>& resources) {
    std::set<std::string> keys;
    for (const auto& [key, data] : resources)
        keys.insert(key);
    return keys;
}

// Reads the embedded icon back: the group directory and its seven PNG images,
// each checked against the layout; calls `check` with every decoded image.
void expect_embedded_icon(const std::wstring& exe,
                          const std::function<void(int size, const DecodedImage&)>& check) {
    const UniqueModule module = open_resources(exe);
    // A failed ASSERT in this function returns from the function only; the calling test is marked
    // as failed but goes on.
    ASSERT_TRUE(module) << "cannot load " << peer::narrow(exe) << " as a data file";
    const auto group_data = resource(module.get(), RT_GROUP_ICON, 1);
    ASSERT_TRUE(group_data) << "no RT_GROUP_ICON 1 in language 0";
    const auto group = parse_group(*group_data);
    ASSERT_TRUE(group) << "group directory of " << group_data->size() << " bytes";
    EXPECT_EQ(group->reserved, 0u);
    EXPECT_EQ(group->type, 1u);
    // Must be fatal, because the loop indexes the entries by position in kIconSizes.
    ASSERT_EQ(group->entries.size(), kIconSizes.size());
    for (std::size_t i = 0; i < kIconSizes.size(); ++i) {
        SCOPED_TRACE("image of " + std::to_string(kIconSizes[i]) + " px");
        const GroupEntry& entry = group->entries[i];
        const unsigned stored_edge =
            kIconSizes[i] == 256 ? 0u : static_cast<unsigned>(kIconSizes[i]);
        EXPECT_EQ(entry.width, stored_edge);
        EXPECT_EQ(entry.height, stored_edge);
        EXPECT_EQ(entry.colours, 0u);
        EXPECT_EQ(entry.reserved, 0u);
        EXPECT_EQ(entry.planes, 1u);
        EXPECT_EQ(entry.bits, 32u);
        // Images are numbered from 1 in the order of kIconSizes, and the same number names the
        // RT_ICON resource read next.
        EXPECT_EQ(entry.id, i + 1);
        const auto png = resource(module.get(), RT_ICON, static_cast<WORD>(i + 1));
        ASSERT_TRUE(png) << "no RT_ICON " << i + 1 << " in language 0";
        EXPECT_EQ(entry.bytes, png->size());
        const auto edge = static_cast<std::uint32_t>(kIconSizes[i]);
        EXPECT_EQ(png_dimensions(*png), (std::pair{edge, edge}));
        EXPECT_TRUE(ends_at_iend(*png));
        const DecodedImage image = decode(*png);
        ASSERT_TRUE(image.bitmap) << "the image does not decode";
        EXPECT_EQ(image.size(), (std::pair<UINT, UINT>{edge, edge}));
        // Runs inside the trace set above, so a failure in the caller's check also names the image
        // size.
        check(kIconSizes[i], image);
    }
    // What the shell does with the directory: pick the image for a wanted size.
    auto* directory = reinterpret_cast<PBYTE>(const_cast<char*>(group_data->data()));
    EXPECT_EQ(LookupIconIdFromDirectoryEx(directory, TRUE, 32, 32, LR_DEFAULTCOLOR), 3);
    EXPECT_EQ(LookupIconIdFromDirectoryEx(directory, TRUE, 256, 256, LR_DEFAULTCOLOR), 7);
}

// The two messages a refused update may give, depending on which step refuses.
bool refusal(const std::string& err, const std::wstring& exe) {
    return err == "embed-icon: cannot open " + peer::narrow(exe) + " for update\n" ||
           err == "embed-icon: resource update failed\n";
}

TEST(EmbedIcon, SquareImageBecomesSevenPngSizesAndOtherResourcesStay) {
    const std::wstring folder = peer::scratch_folder("icon");
    const std::wstring exe = copy_of_fixture(folder, L"app.exe");
    const std::wstring png = folder + L"square.png";
    // One flat colour makes the centre pixel teal at any size, whatever the scaling does.
    ASSERT_TRUE(write_png(png, 512, 512, [](int, int) { return kTeal; }));

    const ToolRun run = embed(exe, png);
    ASSERT_EQ(run.exit_code, std::optional<DWORD>(0)) << run.err;
    EXPECT_EQ(run.err, "");

    expect_embedded_icon(exe, [](int size, const DecodedImage& image) {
        EXPECT_TRUE(near_colour(image.pixel(size / 2, size / 2), kTeal))
            << hex(image.pixel(size / 2, size / 2));
    });

    const UniqueModule original = open_resources(fixture_exe());
    const UniqueModule changed = open_resources(exe);
    ASSERT_TRUE(original && changed);
    struct Kept {
        LPCWSTR type;
        WORD name;
    };
    // String tables are stored in blocks of 16 strings, numbered from 1, so string 101 lies in
    // block 101 / 16 + 1 = 7.
    const Kept others[] = {{RT_RCDATA, 1}, {RT_VERSION, 1}, {RT_STRING, 101 / 16 + 1}};
    for (const Kept& other : others) {
        const auto before = resource(original.get(), other.type, other.name);
        // Checked first because two missing resources would compare as equal and the loop would
        // prove nothing.
        ASSERT_TRUE(before) << "the fixture lacks resource " << other.name;
        EXPECT_EQ(resource(changed.get(), other.type, other.name), before) << other.name;
    }
    EXPECT_EQ(run_program(exe), std::optional<DWORD>(7)) << "the modified program no longer runs";
}

// The launcher's own resources (its manifest, its version) survive an icon
// written into a copy of it; only icon resources differ afterwards.
TEST(EmbedIcon, LauncherCopyKeepsItsManifestAndVersion) {
    const std::wstring folder = peer::scratch_folder("icon");
    const std::wstring exe = copy_of(peer::launcher_exe(), folder, L"app-launcher.exe");
    const std::wstring png = folder + L"square.png";
    ASSERT_TRUE(write_png(png, 512, 512, [](int, int) { return kTeal; }));
    std::map<std::string, std::string> before;
    {
        // The inner scope closes the module before the tool runs; a mapping still open could keep
        // the copy from being updated. The map holds copies of the bytes and outlives it.
        const UniqueModule module = open_resources(exe);
        ASSERT_TRUE(module) << "cannot load the copy as a data file";
        before = all_resources(module.get());
    }

    const ToolRun run = embed(exe, png);
    ASSERT_EQ(run.exit_code, std::optional<DWORD>(0)) << run.err;

    expect_embedded_icon(exe, [](int size, const DecodedImage& image) {
        EXPECT_TRUE(near_colour(image.pixel(size / 2, size / 2), kTeal))
            << hex(image.pixel(size / 2, size / 2));
    });
    const UniqueModule module = open_resources(exe);
    ASSERT_TRUE(module);
    const auto after = all_resources(module.get());
    std::set<std::string> kept_before, kept_after;
    // Icon resources are left out on both sides because they are meant to change. The remaining
    // keys must match as sets, so a resource added is noticed as well as one lost.
    for (const std::string& key : keys_of(before))
        if (!is_icon(key)) kept_before.insert(key);
    for (const std::string& key : keys_of(after))
        if (!is_icon(key)) kept_after.insert(key);
    EXPECT_EQ(kept_after, kept_before);
    // These prefixes stop before the language, so the manifest and version are recognised in
    // whichever language they are stored.
    const std::string manifest = resource_id(RT_MANIFEST) + "/1/",
                      version = resource_id(RT_VERSION) + "/1/";
    std::set<std::string> checked_types;
    for (const std::string& key : kept_before) {
        // contains() guards at(), which would throw on a lost key: the comparison of the sets
        // above is not fatal, so the loop runs even when they differ.
        EXPECT_TRUE(after.contains(key) && after.at(key) == before.at(key)) << key << " changed";
        if (key.starts_with(manifest)) checked_types.insert("manifest");
        if (key.starts_with(version)) checked_types.insert("version");
    }
    EXPECT_EQ(checked_types, (std::set<std::string>{"manifest", "version"}))
        << "the launcher lacks a resource to keep";
    // The new icon replaces the launcher's rather than standing beside it in
    // another language, where the shell might still pick the old one.
    std::set<std::string> groups;
    for (const std::string& key : keys_of(after))
        if (key.starts_with(resource_id(RT_GROUP_ICON) + "/")) groups.insert(key);
    EXPECT_EQ(groups, (std::set<std::string>{resource_id(RT_GROUP_ICON) + "/1/0"}));

    // The copy still starts and runs its own code: a one-shot mode's answer.
    const std::wstring missing = folder + L"no such image.png";
    peer::Process copy(peer::quoted(exe) + L" --embed-icon " + peer::quoted(exe) + L" " +
                       peer::quoted(missing));
    ASSERT_TRUE(copy.started());
    EXPECT_EQ(copy.wait(60s), std::optional<DWORD>(1));
    EXPECT_EQ(copy.stderr_text(), "embed-icon: cannot read " + peer::narrow(missing) + "\n");
}

TEST(EmbedIcon, OtherShapesAreStretchedToSquaresReplacingAnEarlierIcon) {
    // The folder, program and image names hold characters outside ASCII, so the paths must survive
    // the command line and the tool's file calls. The trailing backslash is needed because names
    // are simply appended.
    const std::wstring folder = peer::scratch_folder("icon") + L"\u00e9t\u00e9 \u4e2d\\";
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr) ||
                GetLastError() == ERROR_ALREADY_EXISTS);
    const std::wstring exe = copy_of_fixture(folder, L"b\u00e9ta.exe");
    const std::wstring square = folder + L"square.png", wide = folder + L"wide \u00fc.png";
    ASSERT_TRUE(write_png(square, 512, 512, [](int, int) { return kTeal; }));
    ASSERT_TRUE(write_png(wide, 100, 50, [](int x, int) { return x < 50 ? kRed : kBlue; }));

    // The order matters: the teal square goes in first and the wide image second, into the same
    // file. The red and blue checks below then fail if the first icon is still there.
    for (const std::wstring& png : {square, wide}) {
        const ToolRun run = embed(exe, png);
        ASSERT_EQ(run.exit_code, std::optional<DWORD>(0)) << peer::narrow(png) << ": " << run.err;
    }
    // Kept in proportion, the wide image would leave a transparent band above and below.
    expect_embedded_icon(exe, [](int size, const DecodedImage& image) {
        // Kept in proportion, 100 by 50 would fill only rows 4 to 11 of a 16-pixel icon. The
        // probes at row 16 / 8 = 2 and row 16 - 1 - 2 = 13 lie in the bands that would be empty.
        // Columns 4 and 12 stay clear of the seam between the colours.
        const struct {
            int x, y;
            ARGB colour;
        } probes[] = {{size / 4, size / 8, kRed},
                      {size / 4, size / 2, kRed},
                      {size * 3 / 4, size / 2, kBlue},
                      {size * 3 / 4, size - 1 - size / 8, kBlue}};
        for (const auto& probe : probes) {
            const auto got = image.pixel(probe.x, probe.y);
            EXPECT_TRUE(near_colour(got, probe.colour))
                << "at " << probe.x << "," << probe.y << ": " << hex(got);
        }
    });
    EXPECT_EQ(run_program(exe), std::optional<DWORD>(7));
}

TEST(EmbedIcon, UnreadableImageLeavesTheExecutableUnchanged) {
    const std::wstring folder = peer::scratch_folder("icon");
    const std::wstring valid = folder + L"valid.png";
    ASSERT_TRUE(write_png(valid, 64, 64, [](int, int) { return kTeal; }));
    const std::string valid_bytes = peer::read_file(valid);
    // Makes sure that the 33-byte prefix used below really cuts the file short: 8 bytes of
    // signature and 25 of IHDR, made up of length, type, 13 bytes of data and checksum.
    ASSERT_GT(valid_bytes.size(), 40u);

    const struct {
        const char* label;
        std::optional<std::string> content; // nothing: no such file
    } cases[] = {
        {"missing", std::nullopt},
        {"text", std::string("not an image at all\n")},
        {"empty", std::string()},
        {"header only", valid_bytes.substr(0, 33)}, // signature and IHDR, no pixel data
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case gets its own fresh copy, so a change made in one can't hide or cause a failure
        // in another.
        const std::wstring exe = copy_of_fixture(folder, peer::widen(c.label) + L".exe");
        const std::wstring png = folder + peer::widen(c.label) + L".png";
        if (c.content) {
            ASSERT_TRUE(peer::write_file(png, *c.content));
        }
        const std::string before = peer::read_file(exe);
        ASSERT_FALSE(before.empty());

        const ToolRun run = embed(exe, png);
        EXPECT_EQ(run.exit_code, std::optional<DWORD>(1));
        EXPECT_EQ(run.err, "embed-icon: cannot read " + peer::narrow(png) + "\n");
        // Compared inside EXPECT_TRUE so that a failure prints the message and not the bytes of
        // both executables.
        EXPECT_TRUE(peer::read_file(exe) == before) << "the executable changed";
    }
}

TEST(EmbedIcon, ExecutableThatCannotBeUpdatedIsLeftAsItWas) {
    const std::wstring folder = peer::scratch_folder("icon");
    const std::wstring png = folder + L"icon.png";
    ASSERT_TRUE(write_png(png, 64, 64, [](int, int) { return kTeal; }));

    // The folder does not exist either, so opening the file is the step that must fail, and one
    // exact message is expected here instead of either of the two in refusal().
    const std::wstring missing = folder + L"no such folder\\app.exe";
    const ToolRun run = embed(missing, png);
    EXPECT_EQ(run.exit_code, std::optional<DWORD>(1));
    EXPECT_EQ(run.err, "embed-icon: cannot open " + peer::narrow(missing) + " for update\n");

    {
        const std::wstring locked = copy_of_fixture(folder, L"locked.exe");
        const std::string before = peer::read_file(locked);
        // A share mode of 0 makes other attempts to open the file fail while this handle lives.
        // The contents are therefore read before it is opened, and again only after it is reset.
        zelkor::UniqueFile holder(
            CreateFileW(locked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(holder) << "cannot hold the copy open";
        const ToolRun result = embed(locked, png);
        EXPECT_EQ(result.exit_code, std::optional<DWORD>(1));
        EXPECT_TRUE(refusal(result.err, locked)) << result.err;
        std::cout << "held open without sharing: " << result.err;
        holder.reset();
        EXPECT_TRUE(peer::read_file(locked) == before) << "the executable changed";
    }
    {
        const std::wstring running = copy_of_fixture(folder, L"running.exe");
        const std::wstring event_name =
            L"zelkor-icon-test-" + std::to_wstring(GetCurrentProcessId());
        // Created before the program starts, since its name is passed on the command line. The
        // process id in the name sets it apart from that of another test process running at the
        // same time.
        const zelkor::UniqueHandle release(CreateEventW(nullptr, TRUE, FALSE, event_name.c_str()));
        ASSERT_TRUE(release);
        peer::Process program(peer::quoted(running) + L" wait " + peer::quoted(event_name));
        ASSERT_TRUE(program.started());
        const std::string before = peer::read_file(running);
        const ToolRun result = embed(running, png);
        // Signalled as soon as the tool is done, so the program can end; its code 7 shows that it
        // ran normally to its end despite the attempted update.
        SetEvent(release.get());
        EXPECT_EQ(program.wait(30s), std::optional<DWORD>(7));
        std::cout << "running: exit "
                  << (result.exit_code ? std::to_string(*result.exit_code) : "none") << ", "
                  << result.err << "\n";
        EXPECT_EQ(result.exit_code, std::optional<DWORD>(1));
        EXPECT_TRUE(refusal(result.err, running)) << result.err;
        EXPECT_TRUE(peer::read_file(running) == before) << "the executable changed";
    }
    {
        const std::wstring not_a_program = folder + L"text.exe";
        // 4096 bytes of 'x' have a plausible size but no executable header, so there is nowhere to
        // put resources.
        const std::string before(4096, 'x');
        ASSERT_TRUE(peer::write_file(not_a_program, before));
        const ToolRun result = embed(not_a_program, png);
        EXPECT_EQ(result.exit_code, std::optional<DWORD>(1));
        EXPECT_TRUE(refusal(result.err, not_a_program)) << result.err;
        EXPECT_TRUE(peer::read_file(not_a_program) == before) << "the file changed";
    }
}

// Whether a read-only file can be written depends on the file system and the
// user: Wine running as root writes it. Either way the tool must tell the truth.
TEST(EmbedIcon, ReadOnlyExecutableIsRefusedUnlessTheSystemLetsItBeWritten) {
    const std::wstring folder = peer::scratch_folder("icon");
    const std::wstring png = folder + L"icon.png";
    ASSERT_TRUE(write_png(png, 64, 64, [](int, int) { return kTeal; }));
    const std::wstring exe = copy_of_fixture(folder, L"read-only.exe");
    ASSERT_TRUE(SetFileAttributesW(exe.c_str(), FILE_ATTRIBUTE_READONLY));
    ASSERT_TRUE(GetFileAttributesW(exe.c_str()) & FILE_ATTRIBUTE_READONLY);
    // Finds out by really opening the file for writing, which changes nothing in it. The temporary
    // handle closes at the end of this statement, so it does not get in the tool's way.
    const bool writable = static_cast<bool>(zelkor::UniqueFile(CreateFileW(
        exe.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr)));
    const std::string before = peer::read_file(exe);

    const ToolRun result = embed(exe, png);
    std::cout << "read-only file " << (writable ? "is" : "is not") << " writable here; tool exit "
              << (result.exit_code ? std::to_string(*result.exit_code) : "none") << ", "
              << result.err << "\n";
    if (writable) {
        EXPECT_EQ(result.exit_code, std::optional<DWORD>(0)) << result.err;
        // The pixels are not looked at here; the function still checks the directory, the sizes
        // and that each image decodes.
        expect_embedded_icon(exe, [](int, const DecodedImage&) {});
    } else {
        EXPECT_EQ(result.exit_code, std::optional<DWORD>(1));
        EXPECT_TRUE(refusal(result.err, exe)) << result.err;
        EXPECT_TRUE(peer::read_file(exe) == before) << "the executable changed";
    }
    SetFileAttributesW(exe.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(LauncherIcon, ShippedExecutableCarriesAnApplicationIcon) {
    const UniqueModule module = open_resources(peer::launcher_exe());
    ASSERT_TRUE(module) << "cannot load the launcher as a data file";
    std::vector<std::wstring> names;
    EnumResourceNamesW(
        module.get(), RT_GROUP_ICON,
        [](HMODULE, LPCWSTR, LPWSTR name, LONG_PTR found) -> BOOL {
            auto& list = *reinterpret_cast<std::vector<std::wstring>*>(found);
            // Integer names are written with a leading #, such as "#1", which keeps them apart
            // from string names in the list.
            list.push_back(IS_INTRESOURCE(name)
                               ? L"#" + std::to_wstring(reinterpret_cast<ULONG_PTR>(name))
                               : std::wstring(name));
            return TRUE;
        },
        reinterpret_cast<LONG_PTR>(&names));
    ASSERT_EQ(names.size(), 1u) << "RT_GROUP_ICON resources of the launcher";
    // No language is given here, while resource() asks for language 0: the launcher's own icon may
    // be stored under another one.
    HRSRC found = FindResourceW(module.get(), MAKEINTRESOURCEW(1), RT_GROUP_ICON);
    ASSERT_NE(found, nullptr) << "the application icon is not group 1";
    const std::string group_data(
        static_cast<const char*>(LockResource(LoadResource(module.get(), found))),
        SizeofResource(module.get(), found));
    const auto group = parse_group(group_data);
    ASSERT_TRUE(group);
    std::set<unsigned> edges;
    for (const GroupEntry& entry : group->entries) {
        // A stored width of 0 means 256, so it is turned back before the sizes are compared.
        edges.insert(entry.width == 0 ? 256u : entry.width);
        HRSRC image = FindResourceW(module.get(), MAKEINTRESOURCEW(entry.id), RT_ICON);
        ASSERT_NE(image, nullptr) << "RT_ICON " << entry.id;
        EXPECT_EQ(SizeofResource(module.get(), image), entry.bytes) << entry.id;
    }
    // A set ignores order and repeats, so the launcher may carry several images of one size, but
    // no size may be missing or extra.
    EXPECT_EQ(edges, (std::set<unsigned>{16, 24, 32, 48, 64, 128, 256}));
}

} // namespace
