/*
 * Drives the whole window against a small local site with planted misspellings and checks what the
 * spelling pane shows before and after a word is learned. One helper registers the pages on the
 * scripted server, and two others flatten the pane's models into string lists that can be compared
 * whole. The order of steps matters: the spelling option is set before the go action, the pane is
 * read only once the scan has finished, and learning starts from an outline row whose text was
 * checked just before.
 */
#include "AppGuiFixture.h"

#include "ScriptedHttpServer.h"

#include "crawl/ZozoRidazavHub.h"
#include "model/KstvUrl.h"
#include "parse/KstvParser.h"
#include "platform/SpellChecker.h"
#include "seo/spelling/TrvlnSpellingManager.h"
#include "seo/spelling/gui/MisspelledWordsTreeModel.h"
#include "seo/spelling/gui/TrvlnSpellingPane.h"
#include "sites/KstvConfigManager.h"
#include "sites/KstvSettingsForm.h"
#include "sites/gui/KstvNewSiteSheet.h"
#include "sites/gui/KstvSiteSheets.h"
#include "views/v7MainTabView.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTreeView>

namespace {

// Five pages, enough for the scan not to ask about unexpectedly few results.
void serveSiteWithMisspellings(ScriptedHttpServer& server)
{
    // The expected figures come from this text: one.html holds "teh" and "zorp", two.html holds
    // "teh" alone. Changing a word here changes the counts in the test below.
    const QList<QPair<QByteArray, QByteArray>> pages = {
        { "/",
            "<a href=\"/one.html\">One</a> <a href=\"/two.html\">Two</a> <a href=\"/three.html\">Three</a> <a "
            "href=\"/four.html\">Four</a>" },
        { "/one.html", "<p>The cat sat on teh mat with a zorp.</p><a href=\"/\">Home</a>" },
        { "/two.html", "<p>Then teh dog ran home.</p><a href=\"/\">Home</a>" },
        { "/three.html", "<p>All is well here.</p><a href=\"/\">Home</a>" },
        { "/four.html", "<p>Nothing to see.</p><a href=\"/\">Home</a>" },
    };
    for (const auto& [path, body] : pages) {
        const QByteArray page = "<html><head><title>Fixture</title></head><body>" + body + "</body></html>";
        // The page is captured by copy because the handler answers requests long after this loop
        // variable is gone.
        server.route(path, [page](ScriptedHttpServer::Exchange& exchange) {
            exchange.respond(200, { { "Content-Type", "text/html" } }, page);
        });
    }
}

/// The misspelled-word dictionary the scan's pages give, read from the content the scan kept.
QStringList tableColumn(QTableView* table, int column)
{
    QStringList texts;
    for (int row = 0; row < table->model()->rowCount(); ++row)
        texts.append(table->model()->index(row, column).data().toString());
    return texts;
}

QStringList topLevelTexts(QTreeView* tree)
{
    QStringList texts;
    // The indexes are asked for without a parent, so rows nested under a word are left out.
    for (int row = 0; row < tree->model()->rowCount(); ++row)
        texts.append(tree->model()->index(row, 0).data().toString());
    return texts;
}

}

// After a scan with spelling checked, the spelling pane lists the pages with misspellings and the
// words with their pages; learning a word takes it out of the outline at once, and its pages leave
// the table once they are counted again without it.
TEST_F(AppGuiFixture, SpellingPaneAfterAScan)
{
    ScriptedHttpServer server;
    serveSiteWithMisspellings(server);
    ASSERT_TRUE(server.start());
    TrvlnDocument* document = launchWithNewSite(server.url("/"), QStringLiteral("Spelling"));
    ASSERT_NE(document, nullptr);
    document->configManager().form().setOn("checkSpellingButton", true);

    document->window()->findChild<QAction*>("goAction")->trigger();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return document->hub().runState() == ScanRunState::Finished; }));

    document->window()->findChild<QAction*>("showResultsSpellingAction")->trigger();
    EXPECT_EQ(document->mainTabView().tabInView(), MainPane::Spelling);
    TrvlnSpellingPane& pane = document->spellingPane();
    ASSERT_TRUE(pane.isVisible());
    // Pages come in the order their fetches finished, which parallel requests do not fix.
    const QStringList pages = tableColumn(pane.pageTable(), 0);
    const QStringList counts = tableColumn(pane.pageTable(), 2);
    // Both sizes are asserted first because the loop below uses one row number for both lists.
    ASSERT_EQ(pages.size(), 2);
    ASSERT_EQ(counts.size(), 2);
    // Keyed by address, the comparison ignores row order. A page listed twice would collapse into
    // one entry and fail it.
    QMap<QString, QString> countByPage;
    for (int row = 0; row < pages.size(); ++row)
        countByPage.insert(pages[row], counts[row]);
    EXPECT_EQ(
        countByPage, (QMap<QString, QString> { { server.url("/one.html"), "2" }, { server.url("/two.html"), "1" } }));
    EXPECT_EQ(pane.pagesFoundField()->text(), "5");
    // This is not the sum of the page counts, which would be 2 + 1 = 3. There are two different
    // words, on two pages.
    EXPECT_EQ(pane.spellingErrorsField()->text(), "2");
    EXPECT_EQ(topLevelTexts(pane.wordOutline()), (QStringList { "teh", "zorp" }));
    // "teh" is in row 0 and stands on both one.html and two.html, hence 2 pages.
    EXPECT_EQ(pane.wordOutline()->model()->index(0, 1).data().toString(), "occurs on 2 pages");

    pane.tabs()->setCurrentIndex(1);
    // Row 0 is "teh" by the outline check above. The index is good only for this selection, since
    // learning the word removes its row.
    const QModelIndex teh = pane.wordOutline()->model()->index(0, 0);
    pane.wordOutline()->selectionModel()->select(teh, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QTest::mouseClick(pane.learnButton(), Qt::LeftButton);
    EXPECT_TRUE(SpellChecker::hasLearnedWord("teh"));
    EXPECT_EQ(topLevelTexts(pane.wordOutline()), (QStringList { "zorp" }));
    // The selection must go with the removed row and not slide on to "zorp", or a second click
    // would learn that word too.
    EXPECT_TRUE(pane.wordOutline()->selectionModel()->selectedRows().isEmpty());
    // The outline changes at once, but the table needs a wait because the pages are counted again
    // later. two.html drops from 1 to 0 and leaves.
    EXPECT_TRUE(TestSupport::waitUntil(
        [&] { return tableColumn(pane.pageTable(), 0) == QStringList { server.url("/one.html") }; },
        std::chrono::seconds(60)))
        << tableColumn(pane.pageTable(), 0).join(' ').toStdString();
    // one.html had 2 and keeps 1, for "zorp".
    EXPECT_EQ(tableColumn(pane.pageTable(), 2), (QStringList { "1" }));
    EXPECT_EQ(pane.spellingErrorsField()->text(), "1");
    (void)SpellChecker::unlearnWord("teh");
}
