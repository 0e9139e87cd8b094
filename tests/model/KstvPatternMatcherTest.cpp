#include "model/KstvPatternMatcher.h"

#include <gtest/gtest.h>

// The rule-list syntax: negation, plain and percent-decoded containment, pieces, end anchor.
TEST(KstvPatternMatcher, PatternTable)
{
    struct Case {
        const char* text;
        const char* pattern;
        bool matches;
    } const cases[] = {
        // A plain pattern ignores case; "!" inverts; "!" alone matches everything.
        { "http://example.com/Private/x", "private", true },
        { "http://example.com/public", "private", false },
        { "http://example.com/public", "!private", true },
        { "http://example.com/PRIVATE", "!private", false },
        { "anything", "!", true },
        { "anything", "", false },
        { "http://example.com/Über/Key", "key", true },
        { "http://example.com/über", "ÜBER", true },
        // Case is ignored for letters only: "@" and "`", "[" and "{" differ in the same bit as
        // "A" and "a" do.
        { "http://example.com/LogOut", "logout", true },
        { "http://example.com/x@y", "`y", false },
        { "http://example.com/[y", "{y", false },
        { "http://example.com/a@b", "a`b", false },
        { "http://example.com/lo", "logout", false },
        // Matches and escapes at every place of a short text, inside and after a group of four.
        { "B", "b", true },
        { "xyzAB", "ab", true },
        { "xyzwAB", "ab", true },
        { "xyzwvAB", "ab", true },
        { "xyzwvA", "ab", false },
        { "lLlLOG", "log", true },
        { "/a/b/c/d", "/d", true },
        { "/a/b/c/d", "/e", false },
        { "abcdefg%4A", "j", true },
        { "abc%4A", "j", true },
        // Non-ASCII text keeps the Unicode folding, where the Kelvin sign is a "k".
        { "http://example.com/Key", "key", true },
        { "http://example.com/über/lost", "LOST", true },
        // The plain test also looks at the percent-decoded text, when it is valid UTF-8.
        { "http://example.com/caf%C3%A9", "caf\u00E9", true },
        { "http://example.com/CAF%C3%89", "caf\u00E9", true },
        { "http://example.com/caf%C3", "caf\u00E9", false },
        { "http://example.com/caf%C3", "%c3", true },
        { "http://example.com/100%", "100%", true },
        { "http://example.com/%41bc", "abc", true },
        { "http://example.com/%4", "abc", false },
        // A plain pattern keeps its "$" as text.
        { "http://example.com/?price=$", "price=$", true },
        // Pieces occur in order, respecting case.
        { "http://example.com/shop/item/1", "shop*item", true },
        { "http://example.com/item/shop", "shop*item", false },
        { "http://example.com/Shop/item", "shop*item", false },
        { "http://example.com/shop/item", "**shop**item*", true },
        // "$" anchors the last piece to the end of the text.
        { "http://example.com/page.html", ".html$", true },
        { "http://example.com/page.HTML", ".html$", false },
        { "http://example.com/page.html?x=1", ".html$", false },
        { "http://example.com/a.html/b.html", ".html$", true },
        { "http://example.com/page.html", "*.html$", true },
        { "http://example.com/a.html/b.htm", "*.html$", false },
        { "http://example.com/page.html", "*$", false },
        { "http://example.com/page.html", "page*$", false },
        { "http://example.com/private/x.pdf", "/private/*.pdf$", true },
        { "http://example.com/x.pdf/private/", "/private/*.pdf$", false },
        // The last piece must lie after the earlier ones, not overlap them.
        { "/ab", "ab*b$", false },
        { "/abb", "ab*b$", true },
        { "http://example.com/page.pdf", "!.pdf$", false },
        { "http://example.com/page.html", "!.pdf$", true },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KstvPatternMatcher::stringMatchesPattern(QString::fromUtf8(c.text), QString::fromUtf8(c.pattern)),
            c.matches)
            << '"' << c.text << "\" against \"" << c.pattern << '"';
    }
}
