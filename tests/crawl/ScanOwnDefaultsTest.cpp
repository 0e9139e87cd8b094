#include "CrawlFixture.h"

#include "../platform/ScriptedHttpServer.h"

#include "crawl/CrawlEngine.h"
#include "model/KstvLinkInstance.h"
#include "model/ModelSettings.h"
#include "services/SeoViewService.h"

namespace {

using namespace std::chrono_literals;

/// A controller with defaults of its own (never the shared ones) crawling a one-page site with an
/// image on 127.0.0.1.
class ScanOwnDefaultsTest : public CrawlFixture {
protected:
    ScanOwnDefaultsTest()
    {
        form().setText(QStringLiteral("timeoutField"), QStringLiteral("5"));
        form().setText(QStringLiteral("levelsLimitField"), QStringLiteral("100"));
        engine = std::make_unique<CrawlEngine>(*hub);

        EXPECT_TRUE(server.start());
        server.route("/index.html", [](ScriptedHttpServer::Exchange& exchange) {
            exchange.respond(200, { { "Content-Type", "text/html; charset=utf-8" } },
                "<html><head><title>Home</title></head><body><img src=\"pic.png\" alt=\"a picture\">"
                "<a href=\"other.html\">other</a></body></html>");
        });
        server.route("/other.html", [](ScriptedHttpServer::Exchange& exchange) {
            exchange.respond(200, { { "Content-Type", "text/html; charset=utf-8" } }, "<html><body>x</body></html>");
        });
        server.route("/pic.png", [](ScriptedHttpServer::Exchange& exchange) {
            exchange.respond(200, { { "Content-Type", "image/png" } }, QByteArray(64, 'p'));
        });
    }
    ~ScanOwnDefaultsTest() override
    {
        engine.reset();
        server.stop();
    }

    const KstvUrl* recordEndingWith(const QString& path) const
    {
        for (std::int64_t i = 0; i < hub->getCount(); ++i) {
            if (hub->urlAt(i)->getLinkUrl().endsWith(path))
                return hub->urlAt(i);
        }
        return nullptr;
    }

    std::unique_ptr<CrawlEngine> engine;
    ScriptedHttpServer server;
};

} // namespace

// The page parser follows the image setting of the scan's own defaults: with images on the page's
// image becomes a record linked from the page, with images off it does not, whatever the shared
// defaults hold (set to the opposite here so that reading them would show).
TEST_F(ScanOwnDefaultsTest, ImagesFollowTheScansOwnSetting)
{
    Defaults& shared = Defaults::shared();
    const QVariant sharedBefore = shared.object(QStringLiteral("checkImages"));
    for (const bool imagesOn : { true, false }) {
        SCOPED_TRACE(imagesOn ? "images on" : "images off");
        form().setOn(QStringLiteral("imgButton"), imagesOn);
        shared.set(QStringLiteral("checkImages"), !imagesOn);
        site.url = server.url(QStringLiteral("/index.html"));
        hub->startScan();
        ASSERT_TRUE(TestSupport::waitUntil([this] { return hub->runState() == ScanRunState::Finished; }, 15s));
        ASSERT_NE(recordEndingWith(QStringLiteral("/other.html")), nullptr);
        const KstvUrl* image = recordEndingWith(QStringLiteral("/pic.png"));
        if (!imagesOn) {
            EXPECT_EQ(image, nullptr);
            continue;
        }
        ASSERT_NE(image, nullptr);
        EXPECT_TRUE(image->getStatus(ModelSettings {}).startsWith(QLatin1String("200")))
            << qPrintable(image->getStatus(ModelSettings {}));
        ASSERT_EQ(image->getInboundInstances().size(), 1);
        const KstvUrl* home = recordEndingWith(QStringLiteral("/index.html"));
        ASSERT_NE(home, nullptr);
        EXPECT_EQ(home->getLinkedImagesArray().size(), 1);
    }
    if (sharedBefore.isValid())
        shared.set(QStringLiteral("checkImages"), sharedBefore);
    else
        shared.remove(QStringLiteral("checkImages"));
}

namespace {

/// Counts the image lists the SEO view is handed.
class RecordingSeoView : public SeoViewService {
public:
    void clear() override { }
    void setCollection(const QList<KstvUrl*>&) override { }
    void setShortSummary(const QString&) override { }
    void updateStatusFields() override { }
    void setImagesCollection(const QList<KstvLinkInstance*>&) override { ++imageLists; }
    void reloadData() override { }
    std::int64_t getCount() const override { return 0; }
    int imageLists = 0;
};

} // namespace

// The SEO view gets the image list when the scan checked images, whatever the images box of the
// site the window shows when the results are published.
TEST_F(CrawlFixture, ImagesResultsFollowTheScanNotTheSiteShown)
{
    QTemporaryDir dir;
    QFile index(dir.filePath(QStringLiteral("index.html")));
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    index.write("<html><body><img src=\"a.png\" alt=\"a\"></body></html>");
    index.close();
    const QString scannedSite = site.shownId;
    for (const bool scanned : { true, false }) {
        SCOPED_TRACE(scanned ? "scanned with images" : "scanned without images");
        RecordingSeoView seoView;
        ZozoRidazavHub::Services services;
        services.site = &site;
        services.defaults = defaults.get();
        services.observer = &observer;
        services.hooks = &hooks;
        services.ui = &ui;
        services.seoView = &seoView;
        hub = std::make_unique<ZozoRidazavHub>(services);
        form().setOn(QStringLiteral("imgButton"), scanned);
        ASSERT_TRUE(startAndWait(dir.path()));

        form().setOn(QStringLiteral("imgButton"), !scanned);
        site.shownId = QStringLiteral("another");
        hub->publisher().populateDataSources();
        EXPECT_EQ(seoView.imageLists, scanned ? 1 : 0);
        hub.reset();
        site.shownId = scannedSite;
    }
}
