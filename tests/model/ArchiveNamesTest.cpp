#include "TestSupport.h"

#include "model/ArchiveNames.h"
#include "platform/AppPaths.h"

#include <gtest/gtest.h>

// Archive names are the URL after its host, with "/" escaped; names that would leave the archive
// folder or exceed the file system's limit are made safe.
TEST(ArchiveNames, NamesMadeFromUrls)
{
    struct Case {
        const char* url;
        const char* name;
    };
    const Case cases[] = {
        { "http://example.com/dir/page.html", "dir%2Fpage.html" },
        { "https://example.com/p?q=a/b", "p?q=a%2Fb" },
        { "http://example.com/", "example.com%2F" },
        { "http://example.com/.", "%2E" },
        { "http://example.com/..", "%2E%2E" },
        { "http://example.com/ä b", "%C3%A4%20b" },
        { "abc", "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ArchiveNames::fileNameForUrl(QString::fromUtf8(c.url)), QString::fromUtf8(c.name)) << c.url;
}

// Long names are cut to at most 255 bytes and stay distinct through their hash.
TEST(ArchiveNames, LongNamesAreShortenedWithAHash)
{
    const QString head = QStringLiteral("http://example.com/") + QString(300, QChar(0x00E9));
    const QString first = ArchiveNames::fileNameForUrl(head + QStringLiteral("a"));
    const QString second = ArchiveNames::fileNameForUrl(head + QStringLiteral("b"));
    EXPECT_LE(first.toUtf8().size(), ArchiveNames::maximumNameBytes);
    EXPECT_NE(first, second);
    EXPECT_FALSE(first.contains(QLatin1Char('/')));
    EXPECT_EQ(first.section(QLatin1Char('-'), -1).size(), 40);

    TestSupport::IsolatedHome home;
    EXPECT_EQ(ArchiveNames::pathForUrl(QStringLiteral("http://example.com/a/b")),
        AppPaths::subfolder(AppPaths::Subfolder::Archive) + QStringLiteral("/a%2Fb"));
    EXPECT_EQ(ArchiveNames::pathForUrl(QStringLiteral("abc")), "");
}
