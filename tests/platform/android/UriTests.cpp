/*
 * Pins down how Uri splits, decodes and encodes addresses, and which addresses IsWebAddress
 * accepts. Most checks are tables of inputs with expected parts, so a new shape is covered by
 * adding a row.
 */
#include <gtest/gtest.h>

#include "platform/android/Uri.h"

namespace android {
namespace {

struct UriCase {
    const char* text;
    const char* scheme;
    bool opaque;
    const char* host;
    const char* path;
    const char* query;  // nullptr: absent
};

TEST(Uri, ParsesTheShapesThisProgramUses) {
    const UriCase cases[] = {
        {"market://details?id=com.korvel.game", "market", false, "details", "", "id=com.korvel.game"},
        {"mailto:support@example.com", "mailto", true, "", "", nullptr},
        {"mailto:a@b.c?subject=Hi", "mailto", true, "", "", nullptr},
        {"https://user@host.example:8080/a/b?code=ABC#top", "https", false, "host.example", "/a/b", "code=ABC"},
        {"delvmar://open", "delvmar", false, "open", "", nullptr},
        {"delvmar://open?", "delvmar", false, "open", "", ""},
        {"relative/path?x=1", "", false, "", "relative/path", "x=1"},
        {"", "", false, "", "", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const Uri uri = Uri::Parse(c.text);
        EXPECT_EQ(uri.ToString(), c.text);
        EXPECT_EQ(uri.Scheme(), c.scheme);
        EXPECT_EQ(uri.IsOpaque(), c.opaque);
        EXPECT_EQ(uri.Host(), c.host);
        EXPECT_EQ(uri.Path(), c.path);
        if (c.query == nullptr) {
            EXPECT_FALSE(uri.EncodedQuery().has_value());
        } else {
            ASSERT_TRUE(uri.EncodedQuery().has_value());
            EXPECT_EQ(*uri.EncodedQuery(), c.query);
        }
    }
}

TEST(Uri, DecodesQueryAndParameters) {
    const Uri uri = Uri::Parse("app://x?code=A%20B+C&empty&bad=%zz%4");
    // Query decodes percent escapes but keeps '+', while QueryParameter also turns '+' into a
    // space. Broken escapes such as "%zz" and a cut-off "%4" stay as they are.
    EXPECT_EQ(uri.Query(), "code=A B+C&empty&bad=%zz%4");
    EXPECT_EQ(uri.QueryParameter("code"), "A B C");
    EXPECT_EQ(uri.QueryParameter("empty"), "");
    EXPECT_EQ(uri.QueryParameter("bad"), "%zz%4");
    EXPECT_FALSE(uri.QueryParameter("missing").has_value());
}

TEST(Uri, EncodeLeavesOnlyUnreservedBytes) {
    EXPECT_EQ(Uri::Encode("a-b._~Z9"), "a-b._~Z9");
    EXPECT_EQ(Uri::Encode("a b&c=d#%?"), "a%20b%26c%3Dd%23%25%3F");
    // Encoding works on bytes, so one two-byte UTF-8 character becomes two escapes.
    EXPECT_EQ(Uri::Encode("\xC3\xA9"), "%C3%A9");
    EXPECT_EQ(Uri::Decode(Uri::Encode("x y&\xC3\xA9")), "x y&\xC3\xA9");
}

TEST(Uri, WebAddressIsOnlyAbsoluteHttpOrHttpsWithAHost) {
    const std::pair<const char*, bool> cases[] = {
        {"https://play.google.com/store/apps/details?id=a.b", true},
        {"HTTP://example.com", true},
        {"http://example.com/a;b$(id)`x`", true},
        {"market://details?id=a.b", false},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"https:example.com", false},
        {"https:///path", false},
        {"-https://example.com", false},
        {"https://example.com/a b", false},
        {"https://example.com/\n", false},
        {"", false},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(IsWebAddress(text), expected) << text;
}

}  // namespace
}  // namespace android
