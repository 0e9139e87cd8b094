#include "orphans/OrphanComparison.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

OrphanComparison::Options comparisonOptions(const QString& startingUrl, const QSet<QString>& crawled)
{
    OrphanComparison::Options options;
    options.startingUrl = startingUrl;
    options.isCrawled = [crawled](const QString& url) { return crawled.contains(url); };
    return options;
}

} // namespace

// Each listed file is an orphan unless the scan reached it, or reached the folder that serves it
// as its default page; images and PDFs count only when asked for, blacklisted URLs never.
TEST(OrphanComparison, ReportsFilesTheScanNeverReached)
{
    const QSet<QString> crawled { "https://example.test/", "https://example.test/about.html",
        "https://example.test/blog", "https://example.test/docs/a b.html", "https://example.test/shop/" };
    const struct {
        const char* name;
        QString startingUrl;
        QString folder;
        QString file;
        QString orphan;
        bool images = false;
        bool pdfs = false;
        QString blacklist = {};
        bool wordpressUrls = false;
    } cases[] = {
        { "reached page", "https://example.test/", "", "about.html", "" },
        { "never reached", "https://example.test/", "", "old.html", "https://example.test/old.html" },
        { "name with a space, reached", "https://example.test/", "docs", "a b.html", "" },
        { "name with a hash", "https://example.test/", "docs", "a#b.html", "https://example.test/docs/a#b.html" },
        { "name with a colon", "https://example.test/", "", "c:d.html", "https://example.test/c:d.html" },
        { "index of the root", "https://example.test/", "", "index.php", "" },
        { "default page of a folder linked without slash", "https://example.test/", "blog", "default.htm", "" },
        { "default page of a folder linked with slash", "https://example.test/", "shop", "index.html", "" },
        { "default page test counts case", "https://example.test/", "blog", "Index.php",
            "https://example.test/blog/Index.php" },
        { "default page of an unreached folder", "https://example.test/", "gone", "index.html",
            "https://example.test/gone/index.html" },
        { "starting URL names a page", "https://example.test/index.php", "", "old.html",
            "https://example.test/old.html" },
        { "pretty starting URL", "https://example.test/start", "", "old.html", "https://example.test/old.html", false,
            false, "", true },
        { "image while images are off", "https://example.test/", "", "photo.PNG", "" },
        { "image while images are on", "https://example.test/", "", "photo.PNG", "https://example.test/photo.PNG",
            true },
        { "PDF while PDFs are off", "https://example.test/", "", "paper.pdf", "" },
        { "PDF while PDFs are on", "https://example.test/", "", "paper.pdf", "https://example.test/paper.pdf", false,
            true },
        { "blacklisted URL", "https://example.test/", "private", "x.html", "", false, false, "PRIVATE" },
        { "one-letter term", "https://example.test/", "", "x.html", "https://example.test/x.html", false, false, "x" },
        { "starting URL is no URL", "not a url", "", "x.html", "" },
    };
    for (const auto& testCase : cases) {
        OrphanComparison::Options options = comparisonOptions(testCase.startingUrl, crawled);
        options.checkForOrphanedImages = testCase.images;
        options.checkForOrphanedPDFs = testCase.pdfs;
        options.blacklist = OrphanBlacklist(testCase.blacklist);
        options.wordpressUrls = testCase.wordpressUrls;
        const OrphanComparison comparison(options);
        const QStringList expected = testCase.orphan.isEmpty() ? QStringList() : QStringList { testCase.orphan };
        EXPECT_EQ(comparison.remoteOrphans(testCase.folder, { testCase.file }), expected) << testCase.name;
    }
}

// A local copy is compared by the URL each file has below the starting URL's folder; the
// orphans are the file paths, in walk order.
TEST(OrphanComparison, ReportsLocalFilesByPath)
{
    const OrphanComparison comparison(comparisonOptions("https://example.test/site/home.html",
        { "https://example.test/site/home.html", "https://example.test/site/docs/" }));
    const QList<LocalSiteFile> files {
        { "/copy/home.html", "home.html" },
        { "/copy/z old.html", "z old.html" },
        { "/copy/docs/index.html", "docs/index.html" },
        { "/copy/docs/notes.txt", "docs/notes.txt" },
        { "/copy/logo.gif", "logo.gif" },
    };
    EXPECT_EQ(comparison.localOrphans(files), QStringList({ "/copy/z old.html", "/copy/docs/notes.txt" }));
    EXPECT_EQ(comparison.urlFor("docs/z old.html"), "https://example.test/site/docs/z old.html");
}
