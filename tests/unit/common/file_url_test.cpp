/*
 * Checks how a path is turned into a file URL, byte by byte, and which inputs navigation_url
 * leaves as they are.
 */
#include "common/file_url.h"

#include <gtest/gtest.h>

namespace zelkor::launcher {
namespace {

TEST(FileUrl, PathsBecomeEncodedFileUrls) {
    // Encoding works on UTF-8 bytes, so é becomes %C3%A9. A percent sign is encoded too, so a path
    // that already holds %20 would come out with %2520.
    const struct {
        std::string in, out;
    } cases[] = {
        {"C:\\My App\\index.html", "file:///C:/My%20App/index.html"},
        {"", "file:///"},
        {"/tmp/x y.html", "file:///tmp/x%20y.html"},
        {"//server/share", "file:////server/share"}, // only one leading slash goes
        {"C:\\a#b?c%d.html", "file:///C:/a%23b%3Fc%25d.html"},
        {"C:\\caf\xc3\xa9.html", "file:///C:/caf%C3%A9.html"},
        {"C:/keep/-._~!$&'()*+,;=@", "file:///C:/keep/-._~!$&'()*+,;=@"},
        {"a\"b<c>|^`{}", "file:///a%22b%3Cc%3E%7C%5E%60%7B%7D"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(file_url_of_path(c.in), c.out) << c.in;
}

TEST(FileUrl, UrlsPassThrough) {
    EXPECT_EQ(navigation_url("https://example.test/a b"), "https://example.test/a b");
    EXPECT_EQ(navigation_url("http://x"), "http://x");
    // The scheme is matched by exact case, so capitals make this a path, which gets the file
    // prefix.
    EXPECT_EQ(navigation_url("HTTP://x"), "file:///HTTP://x");
}

} // namespace
} // namespace zelkor::launcher
