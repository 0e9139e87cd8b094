#include "views/window/core/KstvHelpBook.h"
#include "views/window/core/KstvWebPages.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

void touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

}

// The first folder holding a front page is the book, even in a folder whose name has spaces;
// a pane's own page is chosen when the book has it; without a book the support page opens.
TEST(HelpBook, FindsTheBookAndThePaneItsPage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString empty = dir.filePath(QStringLiteral("no book"));
    const QString book = dir.filePath(QStringLiteral("My Apps/Tarvelin 7/help"));
    QDir().mkpath(empty);
    touch(QDir(book).filePath("index.html"));
    touch(QDir(book).filePath("results.html"));
    const QStringList folders { empty, book };

    EXPECT_EQ(KstvHelpBook::bookFolder(folders), book);
    EXPECT_EQ(KstvHelpBook::helpUrl(folders), QUrl::fromLocalFile(QDir(book).filePath("index.html")));
    EXPECT_EQ(KstvHelpBook::helpUrl(folders, MainPane::ResultsChoice),
        QUrl::fromLocalFile(QDir(book).filePath("results.html")));
    // A pane without a page of its own in this book gets the front page.
    EXPECT_EQ(KstvHelpBook::helpUrl(folders, MainPane::Seo), QUrl::fromLocalFile(QDir(book).filePath("index.html")));
    EXPECT_EQ(KstvHelpBook::helpUrl({ empty }), KstvWebPages::url(KstvWebPages::Page::Support));

    EXPECT_EQ(KstvHelpBook::pdfUrl(folders), KstvWebPages::url(KstvWebPages::Page::HelpPdf));
    touch(QDir(book).filePath("help.pdf"));
    const QUrl pdf = KstvHelpBook::pdfUrl(folders);
    EXPECT_TRUE(pdf.isLocalFile());
    EXPECT_TRUE(QFileInfo::exists(pdf.toLocalFile())) << pdf.toString().toStdString();
}

// The book shipped with the program has a page for every pane, each linked from its front page.
TEST(HelpBook, ShippedBookCoversEveryPane)
{
    const QString book = QStringLiteral(TARVELIN_SOURCE_DIR "/src/app/gui/help");
    QFile index(QDir(book).filePath("index.html"));
    ASSERT_TRUE(index.open(QIODevice::ReadOnly));
    const QString front = QString::fromUtf8(index.readAll());
    for (const MainPane pane : allMainPanes) {
        const QString page = KstvHelpBook::pageForPane(pane);
        ASSERT_FALSE(page.isEmpty()) << int(pane);
        EXPECT_TRUE(QFileInfo(QDir(book).filePath(page)).isFile()) << page.toStdString();
        EXPECT_TRUE(front.contains(QStringLiteral("href=\"%1\"").arg(page))) << page.toStdString();
    }
}

TEST(WebPages, FixedPathsAndAnchors)
{
    using Page = KstvWebPages::Page;
    EXPECT_EQ(KstvWebPages::url(Page::Support).path(), "/mac/tarvelin/support.html");
    EXPECT_EQ(KstvWebPages::url(Page::ProductFamilyHome).path(), "/mac/kestrovan/");
    EXPECT_EQ(KstvWebPages::url(Page::Donate).path(), "/mac/kestrovan/donate.html");
    const QUrl robots = KstvWebPages::url(Page::ContextRobots);
    EXPECT_EQ(robots.path(), "/mac/tarvelin/manual/v6/settings.html");
    EXPECT_EQ(robots.fragment(), "robots");
    EXPECT_EQ(KstvWebPages::url(Page::ContextUserAgent).fragment(), "useragent");
    EXPECT_EQ(KstvWebPages::url(Page::HelpPdf).path(), "/mac/tarvelin/help.pdf");
    EXPECT_EQ(KstvWebPages::url(Page::HelpPdf).scheme(), "https");
}
