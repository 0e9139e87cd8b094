#include "AppGuiFixture.h"

#include "ScriptedHttpServer.h"

#include "crawl/ZozoRidazavHub.h"
#include "model/KstvUrl.h"
#include "seo/SeoEngineService.h"
#include "seo/keywords/gui/KeywordAnalysisWindow.h"
#include "seo/view/SEOManager.h"
#include "seo/view/gui/SEOPane.h"
#include "sites/KstvConfigManager.h"
#include "sites/KstvSettingsForm.h"
#include "views/inspectors/KstvInspectors.h"
#include "views/v7MainTabView.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QLabel>
#include <QSet>
#include <QTableView>
#include <QTableWidget>

#include <atomic>
#include <future>

namespace {

QSet<QString> urlColumn(QTableView* table)
{
    QSet<QString> urls;
    for (int row = 0; row < table->model()->rowCount(); ++row)
        urls.insert(table->model()->index(row, 0).data().toString());
    return urls;
}

} // namespace

// After a scan the SEO pane lists the site's pages; a filter tag narrows them; the Info command on
// a keyword-stuffed page opens its keyword window while the GUI thread stays free of requests.
TEST_F(AppGuiFixture, SeoPaneAfterAScan)
{
    ScriptedHttpServer server;
    const QList<QPair<QByteArray, QByteArray>> pages = {
        { "/",
            "<title>Home</title></head><body><a href=\"/a.html\">A</a> <a href=\"/b.html\">B</a> "
            "<a href=\"/c.html\">C</a> <a href=\"/d.html\">D</a>" },
        { "/a.html", "<title>Twin</title></head><body><p>The first of two pages alike.</p>" },
        { "/b.html", "<title>Twin</title></head><body><p>The second of two pages alike, a little longer.</p>" },
        { "/c.html", "<title>Garden</title></head><body><p>garden garden garden garden garden tools</p>" },
        { "/d.html", "<title>Plain</title></head><body><p>Nothing special on this page.</p>" },
    };
    // Once the scan is over, requests for the garden page wait until the test lets them through, so
    // a window that fetched on the GUI thread could not open before that.
    std::atomic<bool> holdGarden { false };
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    for (const auto& [path, body] : pages) {
        // Every page links home: the parser reads only pages that may hold links.
        const QByteArray page = "<html><head>" + body + " <a href=\"/\">Home</a></body></html>";
        const bool garden = path == "/c.html";
        server.route(path, [page, garden, &holdGarden, released](ScriptedHttpServer::Exchange& exchange) {
            if (garden && holdGarden)
                released.wait_for(std::chrono::seconds(60));
            exchange.respond(200, { { "Content-Type", "text/html" } }, page);
        });
    }
    ASSERT_TRUE(server.start());
    TrvlnDocument* document = launchWithNewSite(server.url("/"), QStringLiteral("SEO"));
    ASSERT_NE(document, nullptr);
    document->configManager().form().setOn("countKeywords", true);

    document->window()->findChild<QAction*>("goAction")->trigger();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return document->hub().runState() == ScanRunState::Finished; }));

    document->window()->findChild<QAction*>("showResultsSEOAction")->trigger();
    EXPECT_EQ(document->mainTabView().tabInView(), MainPane::Seo);
    SEOPane& pane = document->seoPane();
    ASSERT_TRUE(pane.isVisible());
    QTableView* table = pane.table(SEOManager::Table::Main);
    EXPECT_EQ(urlColumn(table),
        (QSet<QString> { server.url("/"), server.url("/a.html"), server.url("/b.html"), server.url("/c.html"),
            server.url("/d.html") }));
    EXPECT_EQ(pane.pagesFoundField()->text(), "5");
    EXPECT_EQ(pane.pagesIncludedField()->text(), "5");

    // An image list handed over by the crawl controller reaches the images tab.
    const QList<KstvUrl*> internal = document->hub().publisher().getInternalPagesCollection();
    ASSERT_EQ(internal.size(), 5);
    const QList<KstvLinkInstance*> occurrences = internal.first()->getOutboundInstances().toList();
    ASSERT_FALSE(occurrences.isEmpty());
    document->hub().publisher().weHaveAnImagesArray({ occurrences.first() });
    EXPECT_EQ(pane.table(SEOManager::Table::Images)->model()->rowCount(), 1);
    EXPECT_TRUE(pane.imagesInfoField()->text().isEmpty());

    pane.selectFilterTag(SeoFilter::DuplicateTitles);
    EXPECT_EQ(urlColumn(table), (QSet<QString> { server.url("/a.html"), server.url("/b.html") }));

    pane.selectFilterTag(SeoFilter::KeywordStuffed);
    ASSERT_EQ(urlColumn(table), QSet<QString> { server.url("/c.html") });
    table->selectionModel()->select(
        table->model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);

    holdGarden = true;
    const int gardenRequests = server.requestCount("/c.html");
    document->getInfo();
    const auto windows = document->window()->findChildren<KeywordAnalysisWindow*>();
    ASSERT_EQ(windows.size(), 1);
    KeywordAnalysisWindow* window = windows.front();
    EXPECT_TRUE(window->isVisible());
    // Either the page's text was at hand (kept or archived: no request at all), or the window is
    // still waiting for a request it made elsewhere.
    EXPECT_TRUE(window->analysis().state() == KeywordAnalysis::State::Loading
        || server.requestCount("/c.html") == gardenRequests);
    release.set_value();
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] { return window->analysis().state() == KeywordAnalysis::State::Ready; }, std::chrono::seconds(60)));
    ASSERT_GE(window->table()->rowCount(), 1);
    EXPECT_EQ(window->table()->item(0, 0)->text(), "garden");

    // Under any other tag the Info command opens the page inspector of the selected page.
    pane.selectFilterTag(SeoFilter::AllPages);
    table->selectionModel()->select(
        table->model()->index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    KstvUrl* selected = pane.selectedPage();
    ASSERT_NE(selected, nullptr);
    document->getInfo();
    EXPECT_NE(document->inspectors().pageInspectorFor(selected), nullptr);
}
