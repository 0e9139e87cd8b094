/*
 * Checks how KstvParser reads address lists rather than pages: XML sitemaps and plain lists of
 * URLs. For these readAll builds a parser in plain text mode, switches it to XML when asked and
 * drains it through getNextHref, so that a test can compare one list. The last test calls getTag
 * directly to look at single tags.
 */
#include "parse/KstvParser.h"

#include <gtest/gtest.h>

namespace {

QStringList readAll(const QByteArray& input, bool xml)
{
    auto parser = KstvParser::initWithDataWithSEOCheckNoIndexUseEncodingPlainTextMode(
        input, true, true, TextEncodings::Utf8, true, KstvParser::Settings());
    // Returned as an item so that a missing parser fails the comparison instead of passing for an
    // empty list, which the input of blanks and a comma expects.
    if (!parser)
        return { "<no parser>" };
    // Before the first getNextHref call, so that every item is read in the chosen mode.
    if (xml)
        parser->setXMLMode();
    QStringList urls;
    while (const std::optional<QString> url = parser->getNextHref())
        urls.append(*url);
    // Once at the end, the readers stay there.
    if (parser->getNextHref())
        urls.append("<read past the end>");
    return urls;
}

// Sitemap locations: spread over lines, with references, commented out, image extensions and
// index files.
TEST(KstvParserListInput, ReadsSitemapLocations)
{
    // Only a, b and café may come out: the first is trimmed of the line breaks around it, LOC
    // counts like loc, and image:loc is passed over.
    const QByteArray sitemap = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                               "<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\"\n"
                               "        xmlns:image=\"http://www.google.com/schemas/sitemap-image/1.1\">\n"
                               "  <url>\n    <loc>\n      https://example.com/a\n    </loc>\n"
                               "    <lastmod>2024-01-01</lastmod>\n"
                               "    <image:image><image:loc>https://example.com/i.png</image:loc></image:image>\n"
                               "  </url>\n"
                               "  <!-- <url><loc>https://example.com/hidden</loc></url> -->\n"
                               "  <url><LOC>https://example.com/b?x=1&amp;y=2</LOC></url>\n"
                               "  <url><loc>https://example.com/caf\xC3\xA9</loc></url>\n"
                               "</urlset>\n";
    EXPECT_EQ(readAll(sitemap, true),
        (QStringList {
            "https://example.com/a", "https://example.com/b?x=1&y=2", QStringLiteral("https://example.com/café") }));

    const QByteArray index = "<?xml version=\"1.0\"?><sitemapindex>"
                             "<sitemap><loc>https://example.com/s1.xml</loc></sitemap>"
                             "<sitemap><loc>https://example.com/s2.xml</loc><lastmod>x</lastmod></sitemap>"
                             "</sitemapindex>";
    EXPECT_EQ(readAll(index, true), (QStringList { "https://example.com/s1.xml", "https://example.com/s2.xml" }));

    // A tag cut off by the end of the data ends the reading.
    EXPECT_EQ(readAll("<urlset><url><loc>https://example.com/a</loc><url><loc", true),
        QStringList { "https://example.com/a" });
}

// Plain URL lists split at control bytes, spaces and commas; quotes around an item are trimmed,
// quotes inside it belong to the URL.
TEST(KstvParserListInput, ReadsPlainUrlLists)
{
    // An item is split off first and decoded afterwards, so the space from &#32; does not divide
    // it and comes out as %20. Items of nothing but quotes vanish, and nested quotes are all
    // trimmed: "'a.html'" gives a.html. In one input é comes as two UTF-8 bytes and ï as the
    // single byte EF, and both must come out right.
    const struct {
        QByteArray input;
        QStringList expected;
    } cases[] = {
        { "a.html, b.html", { "a.html", "b.html" } },
        { "\"https://x.test/q\"\n'https://x.test/r'\r\n", { "https://x.test/q", "https://x.test/r" } },
        { "https://x.test/caf\xC3\xA9\thttps://x.test/na\xEFve",
            { QStringLiteral("https://x.test/café"), QStringLiteral("https://x.test/naïve") } },
        { "https://x.test/?a=1&amp;b=2", { "https://x.test/?a=1&b=2" } },
        { "https://x.test/a&#32;b", { "https://x.test/a%20b" } },
        { " , \n", {} },
        { "http://h/o'neil.html\nhttp://h/say\"hi\".html", { "http://h/o'neil.html", "http://h/say\"hi\".html" } },
        { "'http://h/o'neil.html',\"'a.html'\"", { "http://h/o'neil.html", "a.html" } },
        { "'' \"\" b.html", { "b.html" } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(readAll(c.input, false), c.expected) << c.input.toStdString();
}

// An over-long item is cut; its tail is not read as further items.
TEST(KstvParserListInput, SkipsTailOfOverlongItem)
{
    // 15 + 1200 = 1215 bytes, cut at 998; the remaining 217 are skipped up to the line break, or
    // they would come out as an item of their own.
    const QByteArray longItem = "https://x.test/" + QByteArray(1200, 'a');
    const QStringList urls = readAll(longItem + "\nhttps://x.test/next", false);
    ASSERT_EQ(urls.size(), 2);
    EXPECT_EQ(urls[0].size(), 998);
    EXPECT_EQ(urls[1], "https://x.test/next");
}

// Tags read by the tag reader: text without the slashes, closing flag.
TEST(KstvParserListInput, ReadsTags)
{
    auto parser = KstvParser::initWithDataWithSEOCheckNoIndexUseEncodingPlainTextMode(
        "<!DOCTYPE x><!-- c --><img src=\"a\"/></loc>", true, true, TextEncodings::Utf8, true, KstvParser::Settings());
    ASSERT_TRUE(parser);
    // The doctype and the comment are passed over. A slash at either end of a tag makes it
    // closing, so img with its trailing slash counts as closing too.
    auto first = parser->getTag(false);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->getData(), "img src=\"a\"");
    EXPECT_TRUE(first->isClosing());
    auto second = parser->getTag(false);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->getData(), "loc");
    EXPECT_TRUE(second->isClosing());
    EXPECT_TRUE(second->contains("LOC"));
    EXPECT_FALSE(parser->getTag(false));
}

} // namespace
