#include "SpellingFixture.h"

#include "HeldPage.h"

#include "platform/AppPaths.h"
#include "seo/spelling/SpellingCountUpdator.h"
#include "seo/spelling/TrvlnSpellingManager.h"
#include "seo/spelling/gui/MisspelledWordsTreeModel.h"
#include "seo/spelling/gui/SpellingReviewDialog.h"
#include "seo/spelling/gui/TrvlnSpellingPane.h"

#include <QDir>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTreeView>

#include <atomic>

class SpellingPaneTest : public SpellingFixture {
protected:
    SpellingPaneTest()
    {
        manager.setDefaults(&defaults);
        manager.setChecks([] { return TrvlnSpellingManager::Checks { true, true }; });
        a = page(QStringLiteral("http://127.0.0.1/a"), QStringLiteral("The cat sat on teh mat with a zorp."), 2);
        b = page(QStringLiteral("http://127.0.0.1/b"), QStringLiteral("teh dog"), 1);
        manager.setCollection({ a, b });
        manager.setMisspelledWords(MisspelledWords({ { "teh", { a, b } }, { "zorp", { a } } }));
        pane.setSavePathChooser([this](const QString& extension) {
            ++panels;
            return QDir(home.path()).filePath("export." + extension);
        });
        pane.resize(800, 500);
        pane.show();
    }

    void selectPageRow(int row)
    {
        pane.tabs()->setCurrentIndex(0);
        pane.pageTable()->selectRow(row);
    }

    SpellingCountUpdator updator;
    TrvlnSpellingManager manager { updator };
    TrvlnSpellingPane pane { manager };
    KstvUrl* a = nullptr;
    KstvUrl* b = nullptr;
    int panels = 0;
};

// A double-click on a page opens its review at once from the kept content; learning there takes
// the word out of the outline, and closing the review marks the selected page reviewed when
// "removeWhenSpellingReviewed" is on.
TEST_F(SpellingPaneTest, ReviewFromThePageTable)
{
    defaults.set("removeWhenSpellingReviewed", true);
    forgetAtEnd("teh");
    selectPageRow(0);
    pane.spellingDoubleClick();
    SpellingReviewDialog* dialog = pane.reviewDialog();
    ASSERT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->infoField()->text(), "1 of 2");
    EXPECT_EQ(dialog->extractField()->selectedText(), "teh");
    EXPECT_TRUE(dialog->learnButton()->isEnabled());
    EXPECT_TRUE(dialog->spellingCell()->isEnabled());

    QSignalSpy recounted(&updator, &SpellingCountUpdator::spellingRunnerDidFinish);
    QTest::mouseClick(dialog->learnButton(), Qt::LeftButton);
    EXPECT_EQ(dialog->infoField()->text(), "1 of 1");
    EXPECT_EQ(manager.words(), (QStringList { "zorp" }));
    EXPECT_EQ(pane.wordOutline()->model()->rowCount(), 1);
    // The recount refreshes the table (b has no errors left); the page under review stays selected.
    ASSERT_TRUE(recounted.wait(30000));
    EXPECT_EQ(pane.pageTable()->model()->rowCount(), 1);
    EXPECT_EQ(pane.pageTable()->selectionModel()->selectedRows().size(), 1);

    dialog->close();
    EXPECT_TRUE(a->spellingReviewed());
    EXPECT_FALSE(b->spellingReviewed());
    EXPECT_EQ(pane.pageTable()->model()->rowCount(), 0);
}

// A header click sorts the page list by that column; until then rows keep the collection's order.
TEST_F(SpellingPaneTest, HeaderClickSorts)
{
    QTableView* table = pane.pageTable();
    EXPECT_EQ(table->model()->index(0, 0).data().toString(), a->getActualurl());
    table->horizontalHeader()->setSortIndicator(2, Qt::AscendingOrder);
    EXPECT_EQ(table->model()->index(0, 0).data().toString(), b->getActualurl());
    table->horizontalHeader()->setSortIndicator(2, Qt::DescendingOrder);
    EXPECT_EQ(table->model()->index(0, 0).data().toString(), a->getActualurl());
}

// A double-click on a page under a word reviews that word only, with the mode fixed; a double-click
// on a word opens nothing.
TEST_F(SpellingPaneTest, ReviewFromTheWordOutline)
{
    pane.tabs()->setCurrentIndex(1);
    MisspelledWordsTreeModel* words = pane.wordModel();
    const QModelIndex teh = words->index(0, 0);
    pane.wordOutline()->setCurrentIndex(teh);
    pane.spellingDoubleClick();
    EXPECT_FALSE(pane.reviewDialog()->isVisible());

    pane.wordOutline()->setCurrentIndex(words->index(1, 0, teh));
    pane.spellingDoubleClick();
    SpellingReviewDialog* dialog = pane.reviewDialog();
    ASSERT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->forWordField()->text(), "teh");
    EXPECT_EQ(dialog->urlField()->text(), b->getActualurl());
    EXPECT_EQ(dialog->infoField()->text(), "1 of 1");
    EXPECT_FALSE(dialog->grammarCell()->isEnabled());
    dialog->close();
    EXPECT_FALSE(b->spellingReviewed());
}

// A page without kept content opens the review in its busy state while a worker fetches it; the
// window keeps working meanwhile. A page that cannot be read closes the review again.
TEST_F(SpellingPaneTest, ReviewWaitsForAFetchedPage)
{
    ScriptedHttpServer server;
    std::atomic<bool> released { false };
    routeHeldPage(server, "/slow", released, pageBytes("zorp"));
    ASSERT_TRUE(server.start());
    KstvUrl* remote = page(server.url("/slow"), QString(), 1);
    manager.setCollection({ remote });
    selectPageRow(0);
    pane.spellingDoubleClick();
    SpellingReviewDialog* dialog = pane.reviewDialog();
    ASSERT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->busyIndicator()->isVisible());
    EXPECT_FALSE(dialog->nextButton()->isEnabled());
    ASSERT_TRUE(TestSupport::waitUntil([&] { return server.requestCount("/slow") == 1; }));
    released.store(true);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !dialog->busyIndicator()->isVisible(); }));
    EXPECT_EQ(dialog->infoField()->text(), "1 of 1");
    EXPECT_TRUE(dialog->nextButton()->isEnabled());
    dialog->close();

    KstvUrl* gone = page(server.url("/gone"), QString(), 1);
    manager.setCollection({ gone });
    selectPageRow(0);
    pane.spellingDoubleClick();
    ASSERT_TRUE(dialog->isVisible());
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !dialog->isVisible(); }));
    EXPECT_FALSE(gone->spellingReviewed());
}

// Expand all shows every page under its word, collapse all hides them, and the by-word export
// writes the rows as shown; the by-word tab with no words exports nothing.
TEST_F(SpellingPaneTest, OutlineButtonsAndExports)
{
    pane.tabs()->setCurrentIndex(1);
    QTreeView* outline = pane.wordOutline();
    pane.findChild<QPushButton*>("expandAllButton")->click();
    EXPECT_TRUE(outline->isExpanded(pane.wordModel()->index(0, 0)));
    EXPECT_TRUE(outline->isExpanded(pane.wordModel()->index(1, 0)));
    EXPECT_EQ(manager.wordOutline().numberOfRows(), 5);

    pane.findChild<QPushButton*>("exportSpellingAsCSVMenuItem")->click();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return panels == 1; }));
    const QByteArray csv = AppPaths::readFile(QDir(home.path()).filePath("export.csv")).value();
    EXPECT_EQ(csv.count('\n'), 6);
    EXPECT_TRUE(csv.contains("\"\t\",\"http://127.0.0.1/b\"\n"));

    // Collapsing by hand is followed too.
    outline->collapse(pane.wordModel()->index(0, 0));
    EXPECT_EQ(manager.wordOutline().numberOfRows(), 3);
    pane.findChild<QPushButton*>("collapseAllButton")->click();
    EXPECT_FALSE(outline->isExpanded(pane.wordModel()->index(1, 0)));
    EXPECT_EQ(manager.wordOutline().numberOfRows(), 2);

    manager.setMisspelledWords({});
    pane.findChild<QPushButton*>("exportSpellingAsHTMLMenuItem")->click();
    QTest::qWait(0);
    EXPECT_EQ(panels, 1);
}
