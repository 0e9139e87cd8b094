/*
 * Checks the validation of typed starting URLs and site names, where an empty problem text means
 * that the input is accepted.
 */
#include "sites/KstvSiteInput.h"

#include <gtest/gtest.h>

// Starting URLs a scan can use pass; texts that cannot become a URL get a message naming them.
TEST(SiteInput, StartingUrls)
{
    struct Case {
        const char* text;
        bool fine;
    };
    const Case cases[] = {
        { "https://www.example.com/", true },
        { "http://127.0.0.1:8080/docs/", true },
        { "www.example.com", true },
        { "  example.com/path  ", true },
        { "file:///home/me/site/index.html", true },
        { "/home/me/urls.txt", true },
        { "", false },
        { "   ", false },
        { "http://", false },
        { "ftp://example.com/", false },
        { "http://exa mple.com/", false },
        { "http://[not-an-address/", false },
        { "mailto:me@example.com", false },
    };
    for (const Case& c : cases) {
        const QString problem = KstvSiteInput::startingUrlProblem(QString::fromUtf8(c.text));
        EXPECT_EQ(problem.isEmpty(), c.fine) << c.text << ": " << problem.toStdString();
        if (!c.fine && !QString::fromUtf8(c.text).trimmed().isEmpty()) {
            EXPECT_TRUE(problem.contains(QString::fromUtf8(c.text).trimmed())) << c.text;
        }
    }
}

TEST(SiteInput, SiteNames)
{
    EXPECT_TRUE(KstvSiteInput::siteNameProblem(QStringLiteral("My site")).isEmpty());
    // Two blanks are not an empty string, so this holds only if the check looks past whitespace.
    EXPECT_FALSE(KstvSiteInput::siteNameProblem(QStringLiteral("  ")).isEmpty());
}
