// The launcher's own resources read back from the built executable: the
// version resource through the system's version API, against the version the
// build was configured with, and the application manifest through the
// system's activation context parser.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "common/unique_resource.h"
#include "peer.h"

namespace {

// The four numbers of ZELKOR_TEST_VERSION ("1.2.3" has a fourth of 0).
std::array<WORD, 4> expected_numbers() {
    // Parts the version text doesn't give stay 0, which lets a three-part version match the
    // four-part binary fields.
    std::array<WORD, 4> numbers{};
    std::size_t index = 0;
    // Digits build up the current part and a dot moves to the next: in "1.20.3" the second part
    // goes 2, then 2 * 10 + 0 = 20, and the result is {1, 20, 3, 0}. The text must hold only
    // digits and dots, since a letter would be added in as if it were a digit; parts after the
    // fourth are dropped.
    for (const char c : std::string(ZELKOR_TEST_VERSION)) {
        if (c == '.')
            ++index;
        else if (index < numbers.size())
            numbers[index] = static_cast<WORD>(numbers[index] * 10 + (c - '0'));
    }
    return numbers;
}

// Each DWORD packs two numbers, the more significant one in its upper half: 0x00010002 and
// 0x00030000 give {1, 2, 3, 0}.
std::array<WORD, 4> numbers_of(DWORD high, DWORD low) {
    return {HIWORD(high), LOWORD(high), HIWORD(low), LOWORD(low)};
}

// Owns a copy of a file's version resource and looks values up in it. Check loaded() before any
// query, because the queries read the buffer without testing that it was filled.
class VersionInfo {
  public:
    explicit VersionInfo(const std::wstring& path) {
        DWORD ignored = 0;
        const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
        if (size == 0) return;
        data_.resize(size);
        // A failed read empties the buffer again, so loaded() reports both a missing resource and
        // an unreadable one.
        if (!GetFileVersionInfoW(path.c_str(), 0, size, data_.data())) data_.clear();
    }
    bool loaded() const { return !data_.empty(); }

    // The result points into data_, so it must not be used after this object is gone. Null means
    // the root block is missing or too short to hold the structure.
    const VS_FIXEDFILEINFO* fixed() const {
        void* found = nullptr;
        UINT length = 0;
        if (!VerQueryValueW(data_.data(), L"\\", &found, &length) ||
            length < sizeof(VS_FIXEDFILEINFO))
            return nullptr;
        return static_cast<const VS_FIXEDFILEINFO*>(found);
    }
    // The first language and code page of the translation table.
    std::optional<std::pair<WORD, WORD>> translation() const {
        void* found = nullptr;
        UINT length = 0;
        // Here the length is in bytes, and one entry takes 4: a WORD for the language and a WORD
        // for the code page.
        if (!VerQueryValueW(data_.data(), L"\\VarFileInfo\\Translation", &found, &length) ||
            length < 4)
            return std::nullopt;
        const auto* pair = static_cast<const WORD*>(found);
        return std::pair{pair[0], pair[1]};
    }
    // Gives nullopt when the string is absent from that language block, which keeps a missing
    // string distinct from an empty one.
    std::optional<std::wstring> string(std::pair<WORD, WORD> block, const wchar_t* name) const {
        wchar_t query[128];
        std::swprintf(query, 128, L"\\StringFileInfo\\%04x%04x\\%ls", block.first, block.second,
                      name);
        void* found = nullptr;
        UINT length = 0;
        if (!VerQueryValueW(data_.data(), query, &found, &length)) return std::nullopt;
        // The length counts the terminator when there is one.
        std::wstring text(static_cast<const wchar_t*>(found), length);
        while (!text.empty() && text.back() == L'\0')
            text.pop_back();
        return text;
    }

  private:
    mutable std::vector<char> data_;
};

TEST(LauncherVersion, FixedInfoCarriesTheConfiguredVersion) {
    const VersionInfo info(peer::launcher_exe());
    ASSERT_TRUE(info.loaded()) << "no version resource: " << GetLastError();
    const VS_FIXEDFILEINFO* fixed = info.fixed();
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(numbers_of(fixed->dwFileVersionMS, fixed->dwFileVersionLS), expected_numbers());
    EXPECT_EQ(numbers_of(fixed->dwProductVersionMS, fixed->dwProductVersionLS), expected_numbers());
    // Only the flags set in the mask are valid in dwFileFlags, so the others are masked out before
    // the comparison.
    EXPECT_EQ(fixed->dwFileFlags & fixed->dwFileFlagsMask, 0u) << "debug, patched or prerelease";
    EXPECT_EQ(fixed->dwFileOS, static_cast<DWORD>(VOS_NT_WINDOWS32));
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
}

TEST(LauncherVersion, StringsNameTheProductAndTheConfiguredVersion) {
    const VersionInfo info(peer::launcher_exe());
    ASSERT_TRUE(info.loaded()) << "no version resource: " << GetLastError();
    const auto block = info.translation();
    ASSERT_TRUE(block) << "no translation table";
    // US English and the UTF-16 code page. This pair also picks the block that the string lookups
    // below read.
    EXPECT_EQ(*block, (std::pair<WORD, WORD>{0x0409, 1200}));
    const std::wstring version = peer::widen(ZELKOR_TEST_VERSION);
    const struct {
        const wchar_t* name;
        std::wstring value;
    } strings[] = {
        {L"ProductName", L"Zelkor"},
        {L"FileDescription", L"Zelkor host launcher"},
        {L"FileVersion", version},
        {L"ProductVersion", version},
        {L"OriginalFilename", L"zelkor-launcher.exe"},
        {L"InternalName", L"zelkor-launcher"},
        {L"CompanyName", L"the Zelkor authors"},
        {L"LegalCopyright", L"Copyright the Zelkor authors"},
    };
    // A missing string compares as nullopt against a value, so it fails under its own name and the
    // loop goes on to the rest.
    for (const auto& s : strings)
        EXPECT_EQ(info.string(*block, s.name), std::optional<std::wstring>(s.value))
            << peer::narrow(s.name);
}

struct ModuleTraits {
    static HMODULE invalid() noexcept { return nullptr; }
    static void close(HMODULE module) noexcept { FreeLibrary(module); }
};
// A failed CreateActCtxW returns INVALID_HANDLE_VALUE rather than null, so contexts need another
// invalid value than modules do.
struct ActCtxTraits {
    static HANDLE invalid() noexcept { return INVALID_HANDLE_VALUE; }
    static void close(HANDLE context) noexcept { ReleaseActCtx(context); }
};
using UniqueActCtx = zelkor::UniqueResource<ActCtxTraits>;

std::optional<std::string> launcher_manifest() {
    // Loaded as a data file, the executable is only mapped for reading its resources; none of its
    // code runs.
    const zelkor::UniqueResource<ModuleTraits> module(
        LoadLibraryExW(peer::launcher_exe().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
    if (!module) return std::nullopt;
    HRSRC found = FindResourceW(module.get(), CREATEPROCESS_MANIFEST_RESOURCE_ID, RT_MANIFEST);
    if (!found) return std::nullopt;
    const void* data = LockResource(LoadResource(module.get(), found));
    if (!data) return std::nullopt;
    // The bytes are copied out because the resource memory goes away with the module at the end of
    // this function. The size is passed explicitly, as resource data need not end in a zero.
    return std::string(static_cast<const char*>(data), SizeofResource(module.get(), found));
}

// An activation context from the manifest's bytes, as the loader builds the
// process's own: it resolves the dependencies against the installed assemblies.
UniqueActCtx context_of(const std::string& manifest) {
    // CreateActCtxW reads a manifest from a file, so the extracted bytes are written to a scratch
    // folder first.
    const std::wstring path = peer::scratch_folder("manifest") + L"launcher.manifest";
    if (!peer::write_file(path, manifest)) return {};
    ACTCTXW request{};
    request.cbSize = sizeof request;
    request.lpSource = path.c_str();
    return UniqueActCtx(CreateActCtxW(&request));
}

// Returns the raw answer to an activation context query, to be read as an Info, or an empty vector
// on failure. Pointers inside the answer lead into the same buffer, so the vector must outlive
// every use of them.
template <typename Info>
std::vector<char> query(HANDLE context, ULONG info_class, const void* subject = nullptr) {
    SIZE_T needed = 0;
    // With no buffer this call is expected to fail; it is made only to learn the needed size.
    QueryActCtxW(0, context, const_cast<void*>(subject), info_class, nullptr, 0, &needed);
    // At least one whole Info is allocated, so reading its fixed fields stays within the buffer
    // even if the reported size is smaller.
    std::vector<char> buffer(std::max<SIZE_T>(needed, sizeof(Info)));
    if (!QueryActCtxW(0, context, const_cast<void*>(subject), info_class, buffer.data(),
                      buffer.size(), &needed))
        buffer.clear();
    return buffer;
}

// The encoded identities of the assemblies the context resolved, the
// application's own first.
std::vector<std::wstring> resolved_assemblies(HANDLE context) {
    std::vector<std::wstring> identities;
    const auto detail = query<ACTIVATION_CONTEXT_DETAILED_INFORMATION>(
        context, ActivationContextDetailedInformation);
    if (detail.empty()) return identities;
    const DWORD count =
        reinterpret_cast<const ACTIVATION_CONTEXT_DETAILED_INFORMATION*>(detail.data())
            ->ulAssemblyCount;
    // Assembly indexes start at 1 and include the count itself; the index goes to the query by
    // address.
    for (DWORD index = 1; index <= count; ++index) {
        const auto assembly = query<ACTIVATION_CONTEXT_ASSEMBLY_DETAILED_INFORMATION>(
            context, AssemblyDetailedInformationInActivationContext, &index);
        const auto* info =
            reinterpret_cast<const ACTIVATION_CONTEXT_ASSEMBLY_DETAILED_INFORMATION*>(
                assembly.data());
        // An assembly without an identity still gets an entry, which keeps the list's length and
        // positions in step with the context. The text is copied here because its buffer ends with
        // this iteration.
        identities.push_back(info && info->lpAssemblyEncodedAssemblyIdentity
                                 ? info->lpAssemblyEncodedAssemblyIdentity
                                 : L"(unreadable)");
    }
    return identities;
}

std::string joined(const std::vector<std::wstring>& items) {
    std::string text;
    for (const std::wstring& item : items)
        text += peer::narrow(item) + "\n";
    return text;
}

TEST(LauncherManifest, DependsOnCommonControlsSixWhichTheSystemResolves) {
    const auto manifest = launcher_manifest();
    ASSERT_TRUE(manifest) << "no RT_MANIFEST 1 in the launcher";
    ASSERT_TRUE(manifest->starts_with("<?xml")) << *manifest;
    const UniqueActCtx context = context_of(*manifest);
    ASSERT_TRUE(context) << "the system refuses the manifest: " << GetLastError() << "\n"
                         << *manifest;
    const auto identities = resolved_assemblies(context.get());
    // Two means the application itself and one dependency. The check has to be fatal, since both
    // entries are indexed below.
    ASSERT_EQ(identities.size(), 2u) << joined(identities);
    const std::wstring& own = identities[0];
    EXPECT_TRUE(own.starts_with(L"Zelkor.Launcher,")) << peer::narrow(own);
    const std::wstring& controls = identities[1];
    EXPECT_TRUE(controls.starts_with(L"Microsoft.Windows.Common-Controls,"))
        << peer::narrow(controls);
    EXPECT_NE(controls.find(L"publicKeyToken=\"6595b64144ccf1df\""), std::wstring::npos)
        << peer::narrow(controls);
    // The installed assembly the dependency resolved to: any 6.x.
    EXPECT_NE(controls.find(L"version=\"6."), std::wstring::npos) << peer::narrow(controls);
}

// The compatibility query's answer as the system lays it out since Windows 10:
// each element ends with MaxVersionTested, which moves the array to offset 8
// (mingw-w64's declaration still lacks it).
struct CompatibilityElement {
    GUID id;
    ACTCTX_COMPATIBILITY_ELEMENT_TYPE type;
    ULONGLONG max_version_tested;
};
// The count takes 4 bytes and 4 of padding follow, since max_version_tested aligns the elements to
// 8. Each element is 16 + 4 + 4 of padding + 8 = 32 bytes. The array is declared with one element
// but the answer holds as many as count says.
struct CompatibilityInformation {
    DWORD count;
    CompatibilityElement elements[1];
};

TEST(LauncherManifest, DeclaresWindowsTenAndElevenAndNothingThatChangesTheProgram) {
    const auto manifest = launcher_manifest();
    ASSERT_TRUE(manifest) << "no RT_MANIFEST 1 in the launcher";
    const UniqueActCtx context = context_of(*manifest);
    ASSERT_TRUE(context) << "the system refuses the manifest: " << GetLastError();

    const auto compatibility =
        query<CompatibilityInformation>(context.get(), CompatibilityInformationInActivationContext);
    ASSERT_FALSE(compatibility.empty()) << GetLastError();
    const auto* info = reinterpret_cast<const CompatibilityInformation*>(compatibility.data());
    // Exactly one entry is allowed, so declaring a further system or a tested version fails here;
    // it also guarantees that elements[0] exists.
    ASSERT_EQ(info->count, 1u);
    // Windows 10 and 11 share one id.
    constexpr GUID kWindows10{
        0x8e0f7a12, 0xbfb3, 0x4fe8, {0xb9, 0xa5, 0x48, 0xfd, 0x50, 0xa1, 0x5a, 0x9a}};
    EXPECT_TRUE(IsEqualGUID(info->elements[0].id, kWindows10));
    EXPECT_EQ(info->elements[0].type, ACTCTX_COMPATIBILITY_ELEMENT_TYPE_OS);

    const auto run_level = query<ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION>(
        context.get(), RunlevelInformationInActivationContext);
    ASSERT_FALSE(run_level.empty()) << GetLastError();
    const auto* level =
        reinterpret_cast<const ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION*>(run_level.data());
    // The launcher runs with the rights of whoever starts it and asks for no elevation.
    EXPECT_EQ(level->RunLevel, ACTCTX_RUN_LEVEL_AS_INVOKER);
    EXPECT_EQ(level->UiAccess, 0u);

    // DPI awareness is set at run time and text goes through the UTF-16 calls;
    // a manifest setting either would change what the program does.
    for (const char* setting : {"dpiAware", "activeCodePage", "gdiScaling"})
        EXPECT_EQ(manifest->find(setting), std::string::npos) << setting << " in\n" << *manifest;
}

} // namespace
