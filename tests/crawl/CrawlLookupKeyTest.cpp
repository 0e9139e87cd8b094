#include "crawl/CrawlLookup.h"

#include <gtest/gtest.h>

// The lookup key where the marks it cuts at interact: a fragment that holds "?" or "///", a
// hash-bang after a plain fragment, overlapping slashes, texts too short or "file" URLs that
// never fold.
TEST(CrawlLookupKey, MarksThatInteract)
{
    struct Case {
        const char* text;
        bool internal;
        bool trimQuery;
        bool ignoreSlash;
        const char* key;
    } cases[] = {
        { "http://a.test/p#x#!y", true, false, false, "http://a.test/p#x#!y" },
        { "http://a.test/p#/route", true, false, false, "http://a.test/p#/route" },
        { "http://a.test/p#x?q", true, true, false, "http://a.test/p" },
        { "http://a.test/p?q#x", true, true, false, "http://a.test/p" },
        { "http://a.test/p?q#x", false, true, false, "http://a.test/p?q" },
        { "http://a.test/p?q/", true, false, true, "http://a.test/p?q" },
        { "http://a.test/p#x///y", true, false, false, "http://a.test/p" },
        { "http:///a.test/p/", true, false, true, "http://a.test/p" },
        { "http://a.test//x///y", true, false, false, "http://a.test//x//y" },
        { "http:////a", true, false, false, "http:///a" },
        { "http:///#x", true, false, false, "http://" },
        { "file:///x/", true, false, false, "file:///x/" },
        { "a///", true, false, false, "a///" },
        { "#top", true, false, false, "" },
        { "/", true, false, true, "" },
    };
    for (const Case& c : cases) {
        CrawlLookup::Options options;
        options.trimQuery = c.trimQuery;
        options.ignoreSlash = c.ignoreSlash;
        EXPECT_EQ(CrawlLookup::keyFor(QString::fromUtf8(c.text), c.internal, options), QString::fromUtf8(c.key))
            << c.text;
    }
}
