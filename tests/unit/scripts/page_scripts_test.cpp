// The launcher must carry the page scripts byte for byte as they are in the
// tree, and frame the bootstrap script exactly.
#include "scripts/page_scripts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace zelkor::scripts;

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string read_source(const char* name) {
    return read_file(std::filesystem::path(ZELKOR_PAGE_SCRIPTS_DIR) / name);
}

// The shim's parts in name order, joined without separators.
std::string read_shim_parts() {
    std::vector<std::filesystem::path> parts;
    for (const auto& entry : std::filesystem::directory_iterator(
             std::filesystem::path(ZELKOR_PAGE_SCRIPTS_DIR) / "shim"))
        if (entry.path().extension() == ".js") parts.push_back(entry.path());
    std::sort(parts.begin(), parts.end());
    std::string text;
    for (const auto& part : parts)
        text += read_file(part);
    return text;
}

TEST(PageScripts, EmbeddedTextsAreTheFilesBytes) {
    struct Case {
        const char* file;
        std::string_view embedded;
    };
    const Case cases[] = {
        {"shim/*.js", client_shim()},
        {"bootstrap.js", bootstrap_tail()},
        {"drop.js", drop_script()},
        {"find.js", find_script()},
        {"main_window_id.js", main_window_id()},
    };
    for (const auto& c : cases) {
        const std::string source =
            std::string_view(c.file) == "shim/*.js" ? read_shim_parts() : read_source(c.file);
        ASSERT_FALSE(source.empty()) << c.file << " not found under " << ZELKOR_PAGE_SCRIPTS_DIR;
        EXPECT_EQ(c.embedded.size(), source.size()) << c.file;
        EXPECT_TRUE(c.embedded == source) << c.file << " differs from its embedded copy";
    }
}

TEST(PageScripts, FixedTexts) {
    EXPECT_EQ(main_window_id(), "window.__ZELK_WIN = 'main';");
    ASSERT_FALSE(find_script().empty());
    EXPECT_EQ(find_script().back(), '(');
    EXPECT_TRUE(client_shim().find("zelkor client shim") != std::string_view::npos);
}

TEST(PageScripts, BootstrapFrame) {
    struct Case {
        std::string_view id;
        bool frameless;
        std::string_view head;
    };
    const Case cases[] = {
        {"w2", false,
         "(() => {if (window.__zelkShim) return; window.__zelkShim = true;window.__ZELK_WIN = "
         "'w2';window.__ZELK_FRAMELESS = false"},
        {"popup-1", true,
         "(() => {if (window.__zelkShim) return; window.__zelkShim = true;window.__ZELK_WIN = "
         "'popup-1';window.__ZELK_FRAMELESS = true"},
        {"", false,
         "(() => {if (window.__zelkShim) return; window.__zelkShim = true;window.__ZELK_WIN = "
         "'';window.__ZELK_FRAMELESS = false"},
        // An id must not be able to end the literal and run script of its own.
        {"a';alert(1);'", false,
         "(() => {if (window.__zelkShim) return; window.__zelkShim = true;window.__ZELK_WIN = "
         "'a\\';alert(1);\\'';window.__ZELK_FRAMELESS = false"},
        {"x\\\n\x01y", true,
         "(() => {if (window.__zelkShim) return; window.__zelkShim = true;window.__ZELK_WIN = "
         "'x\\\\\\x0a\\x01y';window.__ZELK_FRAMELESS = true"},
        {"f\xc3\xa9", false,
         "(() => {if (window.__zelkShim) return; window.__zelkShim = true;window.__ZELK_WIN = "
         "'f\xc3\xa9';window.__ZELK_FRAMELESS = false"},
    };
    for (const auto& c : cases) {
        const std::string script = bootstrap_script(c.id, c.frameless);
        EXPECT_EQ(script, std::string(c.head) + std::string(bootstrap_tail())) << c.id;
    }
}

} // namespace
