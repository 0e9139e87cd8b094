#include "SpellingFixture.h"

#include "ScriptedHttpServer.h"

#include "seo/spelling/SpellingCountUpdator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QThread>

#include <atomic>
#include <memory>
#include <mutex>
#include <set>

namespace {

constexpr auto waitLimit = std::chrono::seconds(60);

/// Wraps the real recount and notes which page was counted on which thread with which checker;
/// it can hold the worker until the test lets it go.
class RecountProbe {
public:
    SpellingCountUpdator::Recount recount()
    {
        return [this](const SpellingCountUpdator::PageSnapshot& page, const std::atomic<bool>& cancel) {
            {
                std::lock_guard guard(m_lock);
                m_counted.append(page.key);
                m_threads.insert(QThread::currentThread());
                m_checkers.insert(&SpellChecker::forCurrentThread());
            }
            m_entered.store(true);
            while (m_hold.load())
                QThread::msleep(1);
            return SpellingCountUpdator::recountWithParser(page, cancel);
        };
    }
    void hold() { m_hold.store(true); }
    void release() { m_hold.store(false); }
    bool entered() const { return m_entered.load(); }
    QStringList counted() const
    {
        std::lock_guard guard(m_lock);
        return m_counted;
    }
    std::set<QThread*> threads() const
    {
        std::lock_guard guard(m_lock);
        return m_threads;
    }
    std::set<SpellChecker*> checkers() const
    {
        std::lock_guard guard(m_lock);
        return m_checkers;
    }

private:
    mutable std::mutex m_lock;
    QStringList m_counted;
    std::set<QThread*> m_threads;
    std::set<SpellChecker*> m_checkers;
    std::atomic<bool> m_hold { false };
    std::atomic<bool> m_entered { false };
};

} // namespace

/// An updator whose recounts go through a probe.
class SpellingCountUpdatorTest : public SpellingFixture {
protected:
    SpellingCountUpdatorTest() { updator.setRecount(probe.recount()); }

    bool waitForIdle(int runs)
    {
        return TestSupport::waitUntil([&] { return finished.count() >= runs && !updator.isRunning(); }, waitLimit);
    }

    /// Starts counting `pages` and waits until the worker holds the first one.
    void startHeld(const QList<KstvUrl*>& pages)
    {
        probe.hold();
        updator.addPages(pages);
        ASSERT_TRUE(TestSupport::waitUntil([&] { return probe.entered(); }, waitLimit));
    }

    SpellingCountUpdator updator;
    RecountProbe probe;
    QSignalSpy finished { &updator, &SpellingCountUpdator::spellingRunnerDidFinish };
};

// Pages handed over after a word was learned are counted again on one worker thread with its own
// checker; a page listed twice is counted once, a page without errors is not counted, and the
// new counts reach the pages on the main thread.
TEST_F(SpellingCountUpdatorTest, RecountsEachPageOnceOnOneWorker)
{
    KstvUrl* a = page(QStringLiteral("http://127.0.0.1/a"), QStringLiteral("The cat sat on teh mat with zorp."), 2);
    KstvUrl* b = page(QStringLiteral("http://127.0.0.1/b"), QStringLiteral("teh dog"), 1);
    KstvUrl* clean = page(QStringLiteral("http://127.0.0.1/c"), QStringLiteral("The dog ran home."), 0);
    learn(QStringLiteral("teh"));

    updator.addPages({ a, b, a, clean });
    ASSERT_TRUE(waitForIdle(1));

    QStringList counted = probe.counted();
    counted.sort();
    EXPECT_EQ(counted, (QStringList { a->getActualurl(), b->getActualurl() }));
    EXPECT_EQ(a->getSpellingCount(), 1);
    EXPECT_EQ(b->getSpellingCount(), 0);
    EXPECT_EQ(clean->getSpellingCount(), 0);
    ASSERT_EQ(probe.threads().size(), 1u);
    EXPECT_NE(*probe.threads().begin(), QThread::currentThread());
    ASSERT_EQ(probe.checkers().size(), 1u);
    EXPECT_NE(*probe.checkers().begin(), &SpellChecker::forCurrentThread());
    EXPECT_EQ(updator.runsStarted(), 1);
    EXPECT_EQ(finished.count(), 1);
}

// Two quick requests share one worker; a page added again while it is being counted is counted once
// more (the word list may have changed after its count began); once idle, a request starts a new
// worker, and an empty request while idle starts one that ends at once.
TEST_F(SpellingCountUpdatorTest, QuickRequestsShareOneWorker)
{
    KstvUrl* a = page(QStringLiteral("http://127.0.0.1/a"), QStringLiteral("teh zorp"), 2);
    KstvUrl* b = page(QStringLiteral("http://127.0.0.1/b"), QStringLiteral("zorp"), 1);
    startHeld({ a });
    updator.addPages({ b, a });
    EXPECT_EQ(updator.runsStarted(), 1);
    EXPECT_TRUE(updator.isRunning());
    probe.release();
    ASSERT_TRUE(waitForIdle(1));
    EXPECT_EQ(updator.runsStarted(), 1);
    EXPECT_EQ(probe.counted().count(a->getActualurl()), 2);
    EXPECT_EQ(probe.counted().count(b->getActualurl()), 1);
    EXPECT_EQ(a->getSpellingCount(), 2);

    updator.addPages({});
    ASSERT_TRUE(waitForIdle(2));
    EXPECT_EQ(updator.runsStarted(), 2);
    EXPECT_EQ(probe.counted().size(), 3);
}

// A page without kept content is fetched afresh from its URL; one that cannot be fetched keeps its
// count (a failed fetch says nothing about the page's spelling).
TEST_F(SpellingCountUpdatorTest, FetchesPagesWithoutContentAndKeepsCountOnFailure)
{
    ScriptedHttpServer server;
    server.route("/fresh", [](ScriptedHttpServer::Exchange& exchange) {
        exchange.respond(200, { { "Content-Type", "text/html" } }, SpellingFixture::pageBytes("teh zorp"));
    });
    server.route("/broken", [](ScriptedHttpServer::Exchange& exchange) {
        exchange.respond(500, { { "Content-Type", "text/plain" } }, "down");
    });
    ASSERT_TRUE(server.start());
    KstvUrl* fresh = page(server.url("/fresh"), QString(), 7);
    KstvUrl* broken = page(server.url("/broken"), QString(), 5);

    QSignalSpy failed(&updator, &SpellingCountUpdator::pageNotRecounted);
    updator.setUserAgentSource([] { return QStringLiteral("Recount/1"); });
    updator.addPages({ fresh, broken });
    ASSERT_TRUE(waitForIdle(1));
    EXPECT_EQ(fresh->getSpellingCount(), 2);
    EXPECT_EQ(broken->getSpellingCount(), 5);
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(failed.first().first().toString(), broken->getActualurl());
    ASSERT_EQ(server.requestCount("/fresh"), 1);
    for (const ScriptedHttpServer::Request& request : server.requests())
        EXPECT_EQ(request.header("User-Agent"), "Recount/1");
}

// Closing the window while a page is being fetched for its recount (a server that sends the head
// and then nothing) cancels the fetch: the updator goes without waiting for the fetch's 60 s
// time-out, and the page keeps its count.
TEST_F(SpellingCountUpdatorTest, DestroyedWhileFetchingCancelsTheFetch)
{
    ScriptedHttpServer server;
    server.route("/stalls",
        ScriptedHttpServer::stallAfter(
            "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 100000\r\n\r\n<html>"));
    ASSERT_TRUE(server.start());
    KstvUrl* stalled = page(server.url("/stalls"), QString(), 3);
    auto doomed = std::make_unique<SpellingCountUpdator>();
    doomed->addPages({ stalled });
    ASSERT_TRUE(TestSupport::waitUntil([&] { return server.requestCount("/stalls") == 1; }, waitLimit));

    QElapsedTimer closing;
    closing.start();
    doomed.reset();
    EXPECT_LT(closing.elapsed(), 30000);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(stalled->getSpellingCount(), 3);
}

// Pages forgotten while being counted (a new scan frees them) get no result.
TEST_F(SpellingCountUpdatorTest, ForgottenPagesGetNoResult)
{
    KstvUrl* a = page(QStringLiteral("http://127.0.0.1/a"), QStringLiteral("The cat sat."), 3);
    QSignalSpy recounted(&updator, &SpellingCountUpdator::pageRecounted);
    startHeld({ a });
    updator.forgetPages();
    probe.release();
    ASSERT_TRUE(waitForIdle(1));
    EXPECT_EQ(recounted.count(), 0);
    EXPECT_EQ(a->getSpellingCount(), 3);
}

// An updator destroyed while its worker counts (the document closes) waits for that worker and
// drops every result still to come, while the main thread learns words the worker's checker picks
// up meanwhile: no worker outlives the updator, and no page hears from it afterwards.
TEST_F(SpellingCountUpdatorTest, DestroyedWhileCountingWaitsForItsWorker)
{
    QList<KstvUrl*> pages;
    for (int i = 0; i < 30; ++i)
        pages.append(page(QStringLiteral("http://127.0.0.1/p%1").arg(i), QStringLiteral("teh zorp cat"), 2));
    auto doomed = std::make_unique<SpellingCountUpdator>();
    doomed->setRecount(probe.recount());
    probe.hold();
    doomed->addPages(pages);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return probe.entered(); }, waitLimit));
    probe.release();
    for (int i = 0; i < 5; ++i)
        learn(QStringLiteral("zorp%1").arg(i));
    learn(QStringLiteral("teh"));
    doomed.reset();

    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(probe.counted().isEmpty());
    for (KstvUrl* counted : std::as_const(pages))
        EXPECT_EQ(counted->getSpellingCount(), 2);
}
