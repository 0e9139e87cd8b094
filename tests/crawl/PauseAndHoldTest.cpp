#include "FixtureSite.h"
#include "model/ModelSettings.h"

#include <QSet>

#include <functional>

// ---------------------------------------------------------------------------------------------
// Retries across a pause.

namespace {

struct StopCase {
    const char* name;
    std::function<void(ZozoRidazavHub&)> stop;
};

} // namespace

// A page waiting for the retry a 429 asked for, when the scan is paused (or stopped for want of
// memory): the wait is dropped with the pause, the page counts as not yet answered, and continuing
// requests it again; the scan then ends once, normally.
TEST_F(FixtureSiteTest, RetryWaitingAtAPauseIsRequestedOnContinue)
{
    const QList<StopCase> cases {
        { "pause", [](ZozoRidazavHub& hub) { hub.stop(); } },
        { "memory stop", [](ZozoRidazavHub& hub) { hub.emergencyMemoryStop(); } },
    };
    for (const StopCase& stopCase : cases) {
        SCOPED_TRACE(stopCase.name);
        const QByteArray path = QByteArray("/busy-") + QByteArray(stopCase.name).replace(' ', '-') + ".html";
        page("/index.html",
            htmlPage(QStringLiteral("Home"), links({ QString::fromLatin1(path.mid(1)), QStringLiteral("a.html") })));
        page("/a.html", htmlPage(QStringLiteral("A"), QString()));
        auto calls = std::make_shared<std::atomic<int>>(0);
        server.route(path, [calls](ScriptedHttpServer::Exchange& exchange) {
            // The first answer asks for a wait far longer than the test.
            if (calls->fetch_add(1) == 0)
                exchange.respond(429, { { "Retry-After", "100" } }, "slow down");
            else
                exchange.respond(200, { { "Content-Type", "text/html" } }, htmlPage(QStringLiteral("Busy"), QString()));
        });
        const int finishedBefore = finishes();
        site.url = url(QStringLiteral("/index.html"));
        hub->startScan();
        ASSERT_TRUE(TestSupport::waitUntil(
            [&] {
                const KstvUrl* busy = record(QString::fromLatin1(path));
                const KstvUrl* other = record(QStringLiteral("/a.html"));
                return busy && other && busy->getStatus(ModelSettings {}).startsWith(QLatin1String("429"))
                    && !other->getStatus(ModelSettings {}).isEmpty();
            },
            30s));
        EXPECT_EQ(engine->finisher().isFinished(), false) << "a retry still to come keeps the scan open";

        stopCase.stop(*hub);
        ASSERT_EQ(hub->runState(), ScanRunState::Paused);
        KstvUrl* busy = record(QString::fromLatin1(path));
        EXPECT_TRUE(busy->getStatus(ModelSettings {}).isEmpty()) << qPrintable(busy->getStatus(ModelSettings {}));
        EXPECT_EQ(hub->state().numberOfThreadsDetached, 0);

        hub->continueCrawl();
        ASSERT_TRUE(waitForFinish(30s));
        EXPECT_EQ(calls->load(), 2);
        EXPECT_TRUE(busy->getStatus(ModelSettings {}).startsWith(QLatin1String("200")))
            << qPrintable(busy->getStatus(ModelSettings {}));
        EXPECT_FALSE(busy->isInBadCollection());
        settle(200);
        EXPECT_EQ(finishes(), finishedBefore + 1);
        EXPECT_EQ(hub->progress().numberDone(), std::uint64_t(hub->getCount()));
        EXPECT_EQ(hub->countBadCollection(), 0);
    }
}

// ---------------------------------------------------------------------------------------------
// The low-disc question.

namespace {

/// Answers the low-disc question like a dialog: it runs the main loop while it is open (pages
/// still finish meanwhile) and notes what happened until the person answers "Continue".
class DialogScanUi : public AnsweringScanUi {
public:
    std::function<void()> whileOpen;

    LowDiscSpaceAnswer askLowDiscSpace() override
    {
        ++questions;
        if (whileOpen)
            whileOpen();
        return LowDiscSpaceAnswer::Continue;
    }

    int questions = 0;
};

QSet<const KstvUrl*> sentRecords(const ZozoRidazavHub& hub)
{
    QSet<const KstvUrl*> sent;
    for (std::int64_t i = 0; i < hub.getCount(); ++i) {
        if (hub.urlAt(i)->getSentRequest().isValid())
            sent.insert(hub.urlAt(i));
    }
    return sent;
}

} // namespace

// The disc runs low while pages are in flight: the question is asked once, outside any fetch;
// while it is open the pages in flight finish and no request goes out; after "Continue" the scan
// goes on to its end.
TEST_F(FixtureSiteTest, LowDiscQuestionHoldsTheCrawl)
{
    QStringList children;
    for (int i = 1; i <= 10; ++i) {
        const QByteArray path = "/p" + QByteArray::number(i) + ".html";
        children.append(QString::fromLatin1(path.mid(1)));
        // A page needs a link to be parsed at all, and only a parsed page looks at the disc.
        // Each takes its own time, so that pages are still in flight whichever one brings the question.
        page(path, htmlPage(QStringLiteral("P%1").arg(i), links({ QStringLiteral("index.html") })),
            std::chrono::milliseconds(150 * i));
    }
    page("/index.html", htmlPage(QStringLiteral("Home"), links(children)));
    DialogScanUi dialog;
    int finishedWhileOpen = 0;
    dialog.whileOpen = [&] {
        const QSet<const KstvUrl*> before = sentRecords(*hub);
        const std::uint64_t doneBefore = hub->progress().numberDone();
        EXPECT_TRUE(TestSupport::waitUntil([&] { return engine->scheduler().requestsInFlight() == 0; }, 30s));
        // A little longer: anything that would go out after the last answer has its chance.
        settle(200);
        EXPECT_EQ(sentRecords(*hub), before) << "no request while the question is open";
        finishedWhileOpen = int(hub->progress().numberDone() - doneBefore);
    };
    hub->setUi(&dialog);

    site.url = url(QStringLiteral("/index.html"));
    hub->startScan();
    // Low from the second page on: several children are in flight when the question comes.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return hub->progress().numberDone() >= 2; }, 30s));
    freeSpace = 100 * 1024 * 1024;
    ASSERT_TRUE(waitForFinish(60s));
    hub->setUi(nullptr);

    EXPECT_EQ(dialog.questions, 1);
    EXPECT_GT(finishedWhileOpen, 0) << "pages in flight finish while the question is open";
    EXPECT_TRUE(hub->state().carryOnRegardlessOfLowDiscSpace);
    for (const QString& child : children) {
        const KstvUrl* found = record(QLatin1Char('/') + child);
        ASSERT_NE(found, nullptr) << qPrintable(child);
        EXPECT_TRUE(found->getStatus(ModelSettings {}).startsWith(QLatin1String("200"))) << qPrintable(child);
    }
    EXPECT_EQ(finishes(), 1);
    EXPECT_EQ(hub->progress().numberDone(), std::uint64_t(hub->getCount()));
}
