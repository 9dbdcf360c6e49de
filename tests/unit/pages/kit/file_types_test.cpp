// The file-type rules of the page kit's file dialog: extension lists as the
// wire gives them, the filter pattern and the default extension.
#include <gtest/gtest.h>

#include "pages/kit/file_types.h"

using namespace zelkor::page_kit;

namespace {

TEST(DialogText, ExtensionsAndTheirPattern) {
    EXPECT_EQ(extension_pattern(split_extensions(L"md,txt")), L"*.md;*.txt");
    EXPECT_EQ(extension_pattern(split_extensions(L",md,,txt,")), L"*.md;*.txt");
    EXPECT_EQ(extension_pattern(split_extensions(L"")), L"");
    EXPECT_EQ(extension_pattern(split_extensions(L",")), L"");
    EXPECT_EQ(first_extension(split_extensions(L"md,txt")), L"md");
    EXPECT_EQ(first_extension(split_extensions(L",txt")), L"txt");
    EXPECT_EQ(first_extension(split_extensions(L"")), L"");
    EXPECT_EQ(split_extensions(L"a,,b").size(), 3u);
}

} // namespace
