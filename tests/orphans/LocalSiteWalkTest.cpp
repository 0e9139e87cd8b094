#include "orphans/LocalSiteWalk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A local copy of a site: pages at three levels, hidden files and folders, and a link that
// leads out of the copy.
class LocalSiteWalkTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        QDir root(site());
        for (const char* folder : { "docs/guide", ".git", "private stuff" })
            ASSERT_TRUE(root.mkpath(QString::fromLatin1(folder)));
        for (const char* file : { "index.html", "logo.png", ".htaccess", "docs/a b.html", "docs/guide/deep.php",
                 ".git/config", "private stuff/secret.html" })
            ASSERT_TRUE(writeFile(root.filePath(QString::fromLatin1(file))));
        ASSERT_TRUE(QDir(m_root.path()).mkpath(QStringLiteral("outside")));
        ASSERT_TRUE(writeFile(m_root.filePath(QStringLiteral("outside/escaped.html"))));
        ASSERT_TRUE(
            QFile::link(m_root.filePath(QStringLiteral("outside")), root.filePath(QStringLiteral("elsewhere"))));
    }

    static bool writeFile(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
    }

    QString site() const { return m_root.filePath(QStringLiteral("site")); }

    QStringList relativePaths(const LocalSiteWalk::Options& options) const
    {
        QStringList paths;
        for (const LocalSiteFile& file : LocalSiteWalk::walk(options)) {
            EXPECT_EQ(file.path, site() + u'/' + file.relativePath);
            paths.append(file.relativePath);
        }
        return paths;
    }

    QTemporaryDir m_root;
};

} // namespace

// The walk reports every file below the top folder, whatever its extension, down to the levels
// limit; it skips hidden names, blacklisted paths and links that lead out of the copy.
TEST_F(LocalSiteWalkTest, WalksWithinTheLimits)
{
    const struct {
        const char* name;
        const char* start;
        int levelsLimit;
        QString blacklist;
        QStringList expected;
    } cases[] = {
        { "top folder only", "", 1, "", { "index.html", "logo.png" } },
        { "a limit below 1 is the top folder", "", 0, "", { "index.html", "logo.png" } },
        { "two levels", "", 2, "", { "index.html", "logo.png", "docs/a b.html", "private stuff/secret.html" } },
        { "every level", "", 10, "",
            { "index.html", "logo.png", "docs/a b.html", "docs/guide/deep.php", "private stuff/secret.html" } },
        { "from a page of the site", "/index.html", 10, "",
            { "index.html", "logo.png", "docs/a b.html", "docs/guide/deep.php", "private stuff/secret.html" } },
        { "blacklisted folder and file", "", 10, "PRIVATE\nlogo",
            { "index.html", "docs/a b.html", "docs/guide/deep.php" } },
        { "one-letter terms exclude nothing", "", 2, "o d",
            { "index.html", "logo.png", "docs/a b.html", "private stuff/secret.html" } },
    };
    for (const auto& testCase : cases) {
        LocalSiteWalk::Options options;
        options.startingPath = site() + QString::fromLatin1(testCase.start);
        options.levelsLimit = testCase.levelsLimit;
        options.blacklist = OrphanBlacklist(testCase.blacklist);
        EXPECT_EQ(relativePaths(options), testCase.expected) << testCase.name;
    }
}

// A starting file that is gone still names its folder; a path whose folder is gone too walks
// nothing.
TEST_F(LocalSiteWalkTest, FindsTheTopFolder)
{
    EXPECT_EQ(LocalSiteWalk::topFolder(site()), site());
    EXPECT_EQ(LocalSiteWalk::topFolder(site() + QStringLiteral("/docs/")), site() + QStringLiteral("/docs"));
    EXPECT_EQ(LocalSiteWalk::topFolder(site() + QStringLiteral("/gone.html")), site());
    EXPECT_TRUE(LocalSiteWalk::topFolder(site() + QStringLiteral("/gone/page.html")).isEmpty());
    EXPECT_TRUE(LocalSiteWalk::topFolder(QString()).isEmpty());
    LocalSiteWalk::Options options;
    options.startingPath = site() + QStringLiteral("/gone/page.html");
    EXPECT_TRUE(LocalSiteWalk::walk(options).isEmpty());
}

// Progress names each folder of the top folder as the walk enters it.
TEST_F(LocalSiteWalkTest, ReportsTheTopFoldersProgress)
{
    LocalSiteWalk::Options options;
    options.startingPath = site();
    options.levelsLimit = 3;
    QStringList texts;
    LocalSiteWalk::walk(options, [&](const QString& text, int) { texts.append(text); });
    EXPECT_EQ(texts,
        QStringList({ "browsing local directory: " + site() + "/docs",
            "browsing local directory: " + site() + "/private stuff" }));
}
