/*
 * Queues five pages on a RenderQueue limited to two renders and cancels one before the event loop
 * has run. Callbacks record which pages finished while a timer samples how many run at once, and
 * the server's log shows which were fetched.
 */
#include "LocalSite.h"
#include "TestSupport.h"

#include "platform/CookieJar.h"
#include "platform/web/RenderProfile.h"
#include "platform/web/RenderQueue.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

using namespace std::chrono_literals;

// More renders than the limit run a few at a time on reused renderers, and each ends once;
// a cancelled one reports nothing.
TEST(RenderQueue, RunsAtMostTheLimitAndReusesRenderers)
{
    LocalSite site;
    for (int i = 0; i < 5; ++i)
        site.addHtml(
            "/p" + QByteArray::number(i) + ".html", "<html><body>page " + QByteArray::number(i) + "</body></html>");
    CookieJar jar;
    RenderProfile profile(jar);
    RenderQueue queue(profile, 2);
    RenderOptions options;
    options.settleTime = 200ms;
    options.timeout = 10s;

    QStringList done;
    int mostRunning = 0;
    QList<RenderQueue::Ticket> tickets;
    for (int i = 0; i < 5; ++i) {
        tickets.append(queue.enqueue(QUrl(site.url(QStringLiteral("/p%1.html").arg(i))), options,
            { [&, i](const RenderResult& result) {
                 EXPECT_TRUE(result.html.contains("page " + QByteArray::number(i))) << i;
                 done.append(QString::number(i));
             },
                {} }));
    }
    EXPECT_EQ(queue.runningCount(), 0) << "nothing starts inside enqueue";
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] { mostRunning = std::max(mostRunning, queue.runningCount()); });
    // Sampling every 5 ms catches the peak between callbacks, which a check at the end would miss.
    sampler.start(5);
    // Nothing has started yet, so page 3 is dropped while waiting: four callbacks remain and the
    // server never sees "/p3.html".
    queue.cancel(tickets[3]);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return done.size() == 4; }, 30s)) << done.join(',').toStdString();
    TestSupport::waitUntil([] { return false; }, 500ms);
    EXPECT_EQ(done.size(), 4);
    EXPECT_FALSE(done.contains(QStringLiteral("3")));
    // Exactly two, not at most two: a queue that ran its renders one by one would fail as well.
    EXPECT_EQ(mostRunning, 2);
    EXPECT_LE(queue.rendererCount(), 2);
    EXPECT_EQ(queue.waitingCount(), 0);
    EXPECT_EQ(site.countOf("/p3.html"), 0);
}
