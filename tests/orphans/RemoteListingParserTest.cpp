#include "orphans/RemoteListingParser.h"

#include <gtest/gtest.h>

namespace {

const QSet<QString> pageExtensions { QStringLiteral("html"), QStringLiteral("htm"), QStringLiteral("php") };

} // namespace

// Each line of a long listing gives a file, a folder or nothing: padded columns, a missing group
// column, names with spaces, links and years in place of times are read as the server meant them.
TEST(RemoteListingParser, ReadsEachLineOfALongListing)
{
    const struct {
        const char* line;
        QStringList files;
        QStringList directories;
    } cases[] = {
        { "-rw-r--r--   1 owner    group        1204 Dec 18 10:12 index.html", { "index.html" }, {} },
        { "drwxr-xr-x   2 owner    group        4096 Dec 18 10:12 blog", {}, { "blog" } },
        { "drwxr-xr-x 2 owner group 4096 Jan  3  2019 old posts", {}, { "old posts" } },
        { "-rw-r--r-- 1 owner group 99 Mar 1 09:05 about us.php", { "about us.php" }, {} },
        { "-rw-r--r-- 1 owner 99 Mar 1 09:05 no-group.htm", { "no-group.htm" }, {} },
        { "lrwxrwxrwx 1 owner group 10 Jun 30 23:59 home.html -> index.html", { "home.html" }, {} },
        { "lrwxrwxrwx 1 owner group 10 Jun 30 23:59 current -> releases/7", {}, {} },
        { "-rw-r--r-- 1 owner group 99 Mar 1 09:05  leading space.html", { " leading space.html" }, {} },
        { "-rw-r--r-- 1 owner group 99 Mar 1 09:05 café.html", { "café.html" }, {} },
        { "-rw-r--r-- 1 Jan group 99 Mar 1 09:05 owner named like a month.php", { "owner named like a month.php" },
            {} },
        { "-rw-r--r--+ 1 owner group 99 Mar 1 09:05 acl.html", { "acl.html" }, {} },
        { "-rw-r--r-- 1 owner group 99 Mar 1 09:05 INDEX.HTML", {}, {} },
        { "-rw-r--r-- 1 owner group 99 Mar 1 09:05 style.css", {}, {} },
        { "-rw-r--r-- 1 owner group 99 Mar 1 09:05 .htaccess", {}, {} },
        { "-rw-r--r-- 1 owner group 99 Mar 1 09:05 html", {}, {} },
        { "drwxr-xr-x 2 owner group 4096 Dec 18 10:12 .", {}, {} },
        { "drwxr-xr-x 2 owner group 4096 Dec 18 10:12 ..", {}, {} },
        { "drwxr-xr-x 2 owner group 4096 Dec 18 10:12 ../../etc", {}, {} },
        { "srwxr-xr-x 1 owner group 0 Dec 18 10:12 socket.html", {}, {} },
        { "total 24", {}, {} },
        { "", {}, {} },
        { " ", {}, {} },
        { "d", {}, {} },
        { "drwxr-xr-x", {}, {} },
        { "drwxr-xr-x 2 owner group 4096 Dec 18 10:12 ", {}, {} },
        { "-rw-r--r-- 1 owner group 99 Mar 1 09:05", {}, {} },
        { "12-18-26  10:12AM       <DIR>          legacy", {}, {} },
        { "\xff\xfe garbage \x01\x02 Dec 1 10:00 x.html", {}, {} },
    };
    for (const auto& testCase : cases) {
        const RemoteListingEntries entries = RemoteListingParser::parse(QByteArray(testCase.line), pageExtensions);
        EXPECT_EQ(entries.files, testCase.files) << testCase.line;
        EXPECT_EQ(entries.directories, testCase.directories) << testCase.line;
    }
}

// A whole listing keeps its order, and a line ended by CR LF reads like one ended by LF.
TEST(RemoteListingParser, KeepsListingOrderWhateverTheLineEnds)
{
    const QByteArray listing = "total 3\r\n"
                               "-rw-r--r-- 1 o g 1 Dec 18 10:12 b.html\r\n"
                               "drwxr-xr-x 2 o g 4096 Dec 18 10:12 zeta\n"
                               "-rw-r--r-- 1 o g 1 Dec 18 10:12 a.php\r\n"
                               "drwxr-xr-x 2 o g 4096 Dec 18 10:12 alpha\r\n"
                               "-rw-r--r-- 1 o g 1 Dec 18 10:12 last.htm";
    const RemoteListingEntries entries = RemoteListingParser::parse(listing, pageExtensions);
    EXPECT_EQ(entries.files, QStringList({ "b.html", "a.php", "last.htm" }));
    EXPECT_EQ(entries.directories, QStringList({ "zeta", "alpha" }));
}
