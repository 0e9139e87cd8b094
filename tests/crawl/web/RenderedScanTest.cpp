#include "../CrawlFixture.h"

#include "crawl/CrawlEngine.h"
#include "crawl/JsRenderQueue.h"
#include "crawl/web/WebEngineRenderService.h"
#include "model/KstvRedirectHop.h"
#include "model/ModelSettings.h"

using namespace std::chrono_literals;

namespace {

/// A whole scan with JavaScript rendering on, through the real controller, engine and render
/// service, of a site whose pages build links and move on by script.
class RenderedScanTest : public CrawlFixture {
protected:
    RenderedScanTest()
    {
        server.put(QStringLiteral("index.html"),
            R"(<html><head><title>Home</title></head><body><a href="app.html">App</a> <a href="moving.html">Moving</a></body></html>)");
        server.put(QStringLiteral("app.html"),
            R"(<html><head><title>App</title></head><body><script>
setTimeout(function() { var a = document.createElement('a'); a.href = 'built.html'; a.textContent = 'Built';
document.body.appendChild(a); }, 100);</script></body></html>)");
        server.put(QStringLiteral("built.html"), R"(<html><head><title>Built</title></head><body></body></html>)");
        server.put(QStringLiteral("moving.html"),
            R"(<html><head><title>Moving</title></head><body><script>location.href = 'arrived.html';</script></body></html>)");
        server.put(QStringLiteral("arrived.html"), R"(<html><head><title>Arrived</title></head><body></body></html>)");
        form().setText(QStringLiteral("timeoutField"), QStringLiteral("20"));
        form().setText(QStringLiteral("levelsLimitField"), QStringLiteral("100"));
        form().setSliderValue(QStringLiteral("numberOfThreads"), 4);
        form().setOn(QStringLiteral("runJS"), true);
        service.setSettleTime(500ms);
        engine = std::make_unique<CrawlEngine>(*hub);
        engine->scheduler().setJsRenderQueue(&queue);
    }
    ~RenderedScanTest() override
    {
        engine.reset();
        hub.reset();
    }

    KstvUrl* record(const QString& path) const
    {
        for (std::int64_t i = 0; i < hub->getCount(); ++i) {
            KstvUrl* url = hub->urlAt(i);
            if (url->getLinkUrl().endsWith(path))
                return url;
        }
        return nullptr;
    }

    TestHttpServer server;
    WebEngineRenderService service { 3 };
    JsRenderQueue queue { service };
    std::unique_ptr<CrawlEngine> engine;
};

} // namespace

// Links a script adds are crawled like served ones, and a script redirect of a page becomes a hop
// of its record with status "n/a"; the scan still finishes once with every record answered.
TEST_F(RenderedScanTest, ScriptLinksAndRedirectsReachTheScan)
{
    site.url = QStringLiteral("http://%1/index.html").arg(server.host());
    hub->startScan();
    ASSERT_TRUE(TestSupport::waitUntil([this] { return hub->runState() == ScanRunState::Finished; }, 60s))
        << "run state " << qPrintable(scanRunStateName(hub->runState()));

    const KstvUrl* built = record(QStringLiteral("/built.html"));
    ASSERT_NE(built, nullptr) << "the link the script added was not found";
    EXPECT_TRUE(built->getStatus(ModelSettings {}).startsWith(QStringLiteral("200")))
        << qPrintable(built->getStatus(ModelSettings {}));

    const KstvUrl* moving = record(QStringLiteral("/moving.html"));
    ASSERT_NE(moving, nullptr);
    const auto hops = moving->getRedirTable();
    ASSERT_EQ(hops.size(), 1);
    EXPECT_EQ(hops[0].status, QStringLiteral("n/a"));
    EXPECT_TRUE(hops[0].url.endsWith(QStringLiteral("/arrived.html"))) << qPrintable(hops[0].url);

    EXPECT_EQ(observer.states.count(ScanRunState::Finished), 1);
    EXPECT_EQ(hub->progress().numberDone(), std::uint64_t(hub->getCount()));
    EXPECT_EQ(service.pendingCount(), 0);
}
