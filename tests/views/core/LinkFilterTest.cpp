/*
 * Checks link filtering against a table of small in-memory scans and against one scan where only
 * the page or the link text can match. Each table case builds a target record, links a page to it,
 * and asks the filter twice: once about the record, once about the link through a matcher. A
 * single expected answer serves both, so a rule that changes in one form but not in the other
 * fails here.
 */
#include "LinkScanFixture.h"

#include "model/KstvLinkInstance.h"
#include "views/core/LinkFilter.h"
#include "views/core/OccurrenceMatcher.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

struct FilterCase {
    const char* name;
    // Called with the case's own scan, which does not exist yet when the table is built; the
    // record therefore has to be made late, by a function.
    std::function<KstvUrl*(LinkScanFixture&)> make;
    LinkFilter filter;
    bool passes;
};

KstvUrl* plain(LinkScanFixture& scan, const char* url, const char* status)
{
    return scan.record(QString::fromUtf8(url), QString::fromUtf8(status));
}

// Tag 0 and bad-only off leave the text as the one thing that can reject a record in the search
// cases.
LinkFilter search(const char* text) { return { QString::fromUtf8(text), 0, false, ModelSettings {} }; }
LinkFilter tag(LinkFilterTag value) { return { QString(), int(value), false, ModelSettings {} }; }
const LinkFilter badOnly { QString(), 0, true, ModelSettings {} };

}

// The link views' shared rules: the by-link view tests the record itself, the other three an
// occurrence by its target; for a record that no search of page or link text reaches, both forms
// answer alike.
TEST(LinkFilter, RecordAndOccurrenceFormsFollowTheSharedRules)
{
    // The tag is a plain int, so a number outside the enum, such as 42, can reach the filter and
    // must narrow nothing. The PDF cases pin that capitals match and that no dot is needed right
    // before "pdf".
    const FilterCase cases[] = {
        { "empty filter", [](auto& s) { return plain(s, "http://e.com/a", "404 Not Found"); }, {}, true },
        { "search ignores case", [](auto& s) { return plain(s, "http://e.com/page", "200 OK"); }, search("PAGE"),
            true },
        { "search finds status", [](auto& s) { return plain(s, "http://e.com/a", "404 Not Found"); }, search("404"),
            true },
        { "search misses", [](auto& s) { return plain(s, "http://e.com/a", "200 OK"); }, search("zzz"), false },
        { "search on redirect target only",
            [](auto& s) {
                // Neither the record's own URL nor either status contains "newplace", so a pass
                // proves that the redirect target is searched.
                return s.redirected("http://e.com/old", "301 Moved Permanently", "http://e.com/newplace", "200 OK");
            },
            search("newplace"), true },
        { "pdf tag, capitals", [](auto& s) { return plain(s, "http://e.com/doc.PDF", "200 OK"); },
            tag(LinkFilterTag::PdfOnly), true },
        { "pdf tag, xpdf", [](auto& s) { return plain(s, "http://e.com/doc.xpdf", "200 OK"); },
            tag(LinkFilterTag::PdfOnly), true },
        { "pdf tag, html", [](auto& s) { return plain(s, "http://e.com/doc.html", "200 OK"); },
            tag(LinkFilterTag::PdfOnly), false },
        { "redirects only keeps a redirect",
            [](auto& s) {
                return s.redirected("http://e.com/old", "301 Moved Permanently", "http://e.com/new", "200 OK");
            },
            tag(LinkFilterTag::RedirectsOnly), true },
        { "redirects only drops a plain record", [](auto& s) { return plain(s, "http://e.com/a", "200 OK"); },
            tag(LinkFilterTag::RedirectsOnly), false },
        { "http links keep an http target", [](auto& s) { return plain(s, "http://e.com/a", "200 OK"); },
            tag(LinkFilterTag::HttpLinks), true },
        { "http links drop an https target", [](auto& s) { return plain(s, "https://e.com/a", "200 OK"); },
            tag(LinkFilterTag::HttpLinks), false },
        { "external only", [](auto& s) { return s.record("http://x.org/", "200 OK", false); },
            tag(LinkFilterTag::ExternalOnly), true },
        { "internal only drops external", [](auto& s) { return s.record("http://x.org/", "200 OK", false); },
            tag(LinkFilterTag::InternalOnly), false },
        { "unknown tag keeps all", [](auto& s) { return plain(s, "http://e.com/a", "200 OK"); },
            { {}, 42, false, ModelSettings {} }, true },
        { "bad only keeps a hop-less 301", [](auto& s) { return plain(s, "http://e.com/a", "301 Moved Permanently"); },
            badOnly, true },
        { "bad only keeps a 404", [](auto& s) { return plain(s, "http://e.com/a", "404 Not Found"); }, badOnly, true },
        { "bad only drops 200 < 301",
            [](auto& s) {
                // Here the 301 is a hop followed by a final 200, unlike the hop-less case, where
                // 301 is the final status and the link is kept.
                return s.redirected("http://e.com/old", "301 Moved Permanently", "http://e.com/new", "200 OK");
            },
            badOnly, false },
        { "bad only drops 999", [](auto& s) { return plain(s, "http://e.com/a", "999 Request denied"); }, badOnly,
            false },
        { "bad only drops Not checked", [](auto& s) { return plain(s, "http://e.com/a", "Not checked"); }, badOnly,
            false },
        { "bad only drops file is directory", [](auto& s) { return plain(s, "file:///tmp/a", "file is directory"); },
            badOnly, false },
    };
    for (const FilterCase& test : cases) {
        // A new scan for each case keeps records and links of earlier cases out.
        LinkScanFixture scan;
        KstvUrl* target = test.make(scan);
        KstvUrl* page = scan.record(QStringLiteral("http://e.com/"), QStringLiteral("200 OK"));
        // The occurrence form also searches this page's URL and this link text, so a case must not
        // search for a word found only there: "text" would pass as an occurrence and miss as a
        // record.
        KstvLinkInstance* occurrence = scan.link(page, target, QStringLiteral("text"));

        // The stored bad flag counts only under bad-only; otherwise recordPasses decides alone,
        // whatever the flag says.
        const bool recordForm
            = test.filter.recordPasses(*target) && (!test.filter.badOnly || target->isInBadCollection());
        EXPECT_EQ(recordForm, test.passes) << test.name << " (record form)";
        OccurrenceMatcher matcher(test.filter);
        EXPECT_EQ(matcher.passes(*occurrence), test.passes) << test.name << " (occurrence form)";
    }
}

// The occurrence form also finds the page carrying the link and the link's own text.
TEST(LinkFilter, OccurrenceSearchReachesPageAndLinkText)
{
    LinkScanFixture scan;
    KstvUrl* page = scan.record(QStringLiteral("http://e.com/catalogue"), QStringLiteral("200 OK"));
    KstvUrl* target = scan.record(QStringLiteral("http://e.com/a"), QStringLiteral("404 Not Found"));
    // The target's URL and status contain neither "spring" nor "catalogue", so each match below
    // can come only from the link text or the page.
    KstvLinkInstance* occurrence = scan.link(page, target, QStringLiteral("Spring Sale"));

    OccurrenceMatcher byText({ QStringLiteral("spring"), 0, false, ModelSettings {} });
    EXPECT_TRUE(byText.passes(*occurrence));
    OccurrenceMatcher byPage({ QStringLiteral("CATALOGUE"), 0, false, ModelSettings {} });
    EXPECT_TRUE(byPage.passes(*occurrence));
    EXPECT_FALSE(LinkFilter({ QStringLiteral("spring"), 0, false, ModelSettings {} }).recordPasses(*target))
        << "the record form does not read link texts";
}
