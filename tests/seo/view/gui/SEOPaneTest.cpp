/*
 * Builds a three-page collection, shows it in the pane and operates the pane's own widgets and
 * slots, checking what the tables, fields, clipboard and opened URLs then hold. Pages go into the
 * fixture's engine first, and its results are then set on the manager that the pane was built on.
 * Each test therefore calls addPages() before it filters, searches or selects. Only the preview
 * test needs a running server; the others use the image address as plain text.
 */
#include "../../SeoFixture.h"

#include "ScriptedHttpServer.h"
#include "TestSupport.h"

#include "seo/view/SEOManager.h"
#include "seo/view/gui/SEOPane.h"
#include "seo/view/gui/SeoImagePreview.h"
#include "views/widgets/ColumnChooserButton.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QComboBox>
#include <QImage>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QUrl>

/// The pane over a small collection, as the window shows it after a scan.
class SEOPaneTest : public SeoFixture {
protected:
    // The pages differ where the tests need it: only page 0 has an image, with an empty alt text,
    // and only page 2 is short. `imageBase` must not end in a slash, because "/page0" is appended
    // to it.
    void addPages(const QString& imageBase)
    {
        for (int i = 0; i < 3; ++i) {
            PageSpec spec;
            spec.url = i == 0 ? imageBase + QStringLiteral("/page0") : pageUrl(i);
            spec.title = QStringLiteral("Page %1").arg(i);
            spec.description = QStringLiteral("The description of page %1, long enough.").arg(i);
            spec.words = i == 2 ? 50 : 500;
            // The first page's image is "<page>/image0.png", on the test server when one runs.
            if (i == 0)
                spec.images = { QStringLiteral("[alt]: ") };
            engine.add(makePage(spec));
        }
        view.setGroupSource(&engine);
        view.setCollection(engine.getCollection());
        view.setShortSummary(engine.getShortSummary());
        view.updateStatusFields();
        view.setImagesCollection(engine.getImageCollection());
    }

    // Replaces the table's earlier selection, and `Rows` widens the index in column 0 to the whole
    // row. `row` counts in the order of the table's current model, so apply a filter before
    // selecting.
    static void selectRow(QTableView* table, int row)
    {
        table->selectionModel()->select(
            table->model()->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }

    // The pane is built on the manager, so `view` has to stay declared first: it is then
    // constructed before the pane and destroyed after it.
    SEOManager view { defaults };
    SEOPane pane { view, defaults };
};

// The pop-up offers the tags with a rule; tag 12 brings the images tab forward, any other tag the
// main tab, also from the meta-data tab.
TEST_F(SEOPaneTest, FilterPopUpAndTabs)
{
    addPages(QStringLiteral("http://127.0.0.1:9"));
    QComboBox* filter = pane.filterPopUp();
    QList<int> tags;
    for (int i = 0; i < filter->count(); ++i)
        tags.append(filter->itemData(i).toInt());
    EXPECT_EQ(tags.size(), 13);
    EXPECT_FALSE(tags.contains(13));

    // Tab indexes run 0 for images, 1 for main and 2 for meta-data. This filter picks images
    // rather than pages, so the main table is empty while page 0's image is listed.
    pane.selectFilterTag(SeoFilter::ImagesWithoutAlt);
    EXPECT_EQ(pane.tabs()->currentIndex(), 0);
    EXPECT_EQ(pane.table(SEOManager::Table::Main)->model()->rowCount(), 0);
    EXPECT_EQ(pane.table(SEOManager::Table::Images)->model()->rowCount(), 1);
    pane.tabs()->setCurrentIndex(2);
    EXPECT_EQ(view.selectedTab(), SEOManager::Tab::MetaData);
    pane.selectFilterTag(SeoFilter::ThinContent);
    EXPECT_EQ(pane.tabs()->currentIndex(), 1);
    // Only page 2, with 50 words against 500 for the others, passes the filter, and both page
    // tables list it.
    EXPECT_EQ(pane.table(SEOManager::Table::Main)->model()->rowCount(), 1);
    EXPECT_EQ(pane.table(SEOManager::Table::MetaData)->model()->rowCount(), 1);
    EXPECT_EQ(pane.pagesFoundField()->text(), "1") << "the pages the filter lists";
    EXPECT_EQ(pane.pagesIncludedField()->text(), "3");
    EXPECT_FALSE(pane.summaryView()->toPlainText().isEmpty());

    // Clearing the manager alone must also put the pane's pop-up back to tag 0.
    view.clear();
    EXPECT_EQ(filter->itemData(filter->currentIndex()).toInt(), 0);
    EXPECT_EQ(pane.pagesIncludedField()->text(), "0");
    EXPECT_FALSE(pane.imagesInfoField()->text().isEmpty());
}

// The search field counts its term into the cells; a column hidden from the table leaves the
// shown-table export.
TEST_F(SEOPaneTest, SearchFieldAndHiddenColumns)
{
    addPages(QStringLiteral("http://127.0.0.1:9"));
    QTableView* table = pane.table(SEOManager::Table::Main);
    // setText() emits no returnPressed, so the key press stands in for the user submitting the
    // term. The lower-case term still counts once in the title "Page 1".
    pane.searchField()->setText(QStringLiteral("page 1"));
    QTest::keyClick(pane.searchField(), Qt::Key_Return);
    ASSERT_EQ(table->model()->rowCount(), 1);
    EXPECT_EQ(table->model()->index(0, 1).data().toString(), "(1) Page 1");

    auto* chooser = pane.findChild<ColumnChooserButton*>("seoColumnManager");
    ASSERT_NE(chooser, nullptr);
    // The menu is never popped up here, so aboutToShow is emitted by hand before its actions are
    // read. A title without an entry triggers nothing.
    auto pick = [chooser](const QString& title) {
        Q_EMIT chooser->menu()->aboutToShow();
        for (QAction* entry : chooser->menu()->actions()) {
            if (entry->text() == title)
                entry->trigger();
        }
    };
    pick(QStringLiteral("Title"));
    EXPECT_TRUE(table->isColumnHidden(1));
    EXPECT_FALSE(view.exportSEOAsCSV().contains("\"Title\""));
    // Picking the same entry again toggles the column back into the table and the export.
    pick(QStringLiteral("Title"));
    EXPECT_TRUE(view.exportSEOAsCSV().startsWith("\"URL\",\"Title\""));
}

// Copy takes the page selected in the table of the tab in front.
TEST_F(SEOPaneTest, CopyTakesTheFrontTablesSelection)
{
    addPages(QStringLiteral("http://127.0.0.1:9"));
    // Different rows are selected in the two tables, so the copied URL shows which table was read.
    selectRow(pane.table(SEOManager::Table::Main), 0);
    selectRow(pane.table(SEOManager::Table::MetaData), 2);
    pane.copyURL();
    EXPECT_EQ(QApplication::clipboard()->text(), "http://127.0.0.1:9/page0");
    pane.tabs()->setCurrentIndex(2);
    pane.copyURL();
    EXPECT_EQ(QApplication::clipboard()->text(), pageUrl(2));

    QUrl opened;
    // The replaced opener records the URL instead of launching a browser. Page 2 is still
    // selected, and its "://" must arrive as "%3A%2F%2F" inside the query.
    pane.setUrlOpener([&opened](const QUrl& url) { opened = url; });
    pane.validateURL();
    EXPECT_EQ(
        opened.toString(QUrl::FullyEncoded), "https://validator.w3.org/check?uri=https%3A%2F%2Fsite.test%2Fpage2");
}

// A double-click on the images tab previews the image, loaded away from the GUI thread.
TEST_F(SEOPaneTest, ImagePreviewLoadsOnAWorker)
{
    QByteArray png;
    {
        QImage dot(4, 4, QImage::Format_RGB32);
        // A new QImage has uninitialised pixels, hence the fill.
        dot.fill(Qt::red);
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        dot.save(&buffer, "PNG");
    }
    ScriptedHttpServer server;
    server.route("/page0/image0.png", [png](ScriptedHttpServer::Exchange& exchange) {
        exchange.respond(200, { { "Content-Type", "image/png" } }, png);
    });
    ASSERT_TRUE(server.start());
    // Drops the trailing slash, which would otherwise give "//page0" and miss the route above.
    QString base = server.url("/");
    base.chop(1);
    addPages(base);

    pane.selectFilterTag(SeoFilter::ImagesWithoutAlt);
    selectRow(pane.table(SEOManager::Table::Images), 0);
    pane.SEODoubleClick();
    SeoImagePreview* preview = pane.imagePreview();
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->isVisible());
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] { return preview->state() != SeoImagePreview::State::Loading; }, std::chrono::seconds(60)));
    // Any state but Loading ends the wait, so success is checked separately.
    EXPECT_EQ(preview->state(), SeoImagePreview::State::Shown);
    EXPECT_EQ(preview->url(), server.url("/page0/image0.png"));
}
