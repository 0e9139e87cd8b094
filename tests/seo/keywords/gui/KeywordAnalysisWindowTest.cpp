#include "TestSupport.h"

#include "ScriptedHttpServer.h"

#include "seo/keywords/gui/KeywordAnalysisWindow.h"

#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>

namespace {

QByteArray pageBytes(const QString& text)
{
    // The parser reads pages with links only.
    return "<html><head><title>t</title></head><body><p>" + text.toUtf8() + "</p><a href=\"x.html\"></a></body></html>";
}

QStringList row(const QTableWidget* table, int r)
{
    return { table->item(r, 0)->text(), table->item(r, 1)->text(), table->item(r, 2)->text() };
}

} // namespace

// A page of 50 words with "stuff" 3 times and "pair" twice: "stuff" is above the 4.0 threshold in
// the normal colour, "pair" at exactly 4.00 is grey; the length choice reloads the table.
TEST(KeywordAnalysisWindowTest, ShowsTheTableOfAKeptPage)
{
    QStringList words;
    for (int i = 0; i < 45; ++i)
        words.append(QStringLiteral("word%1").arg(i));
    words << "stuff"
          << "stuff"
          << "stuff"
          << "pair"
          << "pair";
    KeywordAnalysisWindow window;
    window.setPage({ QStringLiteral("http://127.0.0.1/page"), pageBytes(words.join(u' ')), std::nullopt });
    window.show();
    EXPECT_FALSE(window.busyIndicator()->isVisible());
    EXPECT_EQ(window.urlField()->text(), "http://127.0.0.1/page (50 words)");
    EXPECT_TRUE(window.thresholdField()->text().contains("above 4.00 %"));
    EXPECT_EQ(window.lengthCell(1)->text(), "Single word (1)");
    EXPECT_EQ(window.lengthCell(2)->text(), "Two words (0)");
    QTableWidget* table = window.table();
    ASSERT_EQ(table->rowCount(), 2);
    EXPECT_EQ(row(table, 0), (QStringList { "stuff", "3", "6.00" }));
    EXPECT_EQ(row(table, 1), (QStringList { "pair", "2", "4.00" }));
    EXPECT_NE(table->item(0, 0)->foreground().color(), QColor(Qt::lightGray));
    EXPECT_EQ(table->item(1, 0)->foreground().color(), QColor(Qt::lightGray));

    window.chooseLength(2);
    EXPECT_EQ(window.chosenLength(), 2);
    ASSERT_EQ(table->rowCount(), 1);
    EXPECT_EQ(row(table, 0), (QStringList { "stuff stuff", "2", "4.00" }));
}

// A page without kept content opens at once in a busy state while a worker fetches it, so the
// window never waits for the network; the table fills when the page arrives.
TEST(KeywordAnalysisWindowTest, FetchesOffTheGuiThread)
{
    std::atomic<bool> released { false };
    ScriptedHttpServer server;
    server.route("/held", [&released](ScriptedHttpServer::Exchange& exchange) {
        while (!released.load()) {
            if (!exchange.pause(std::chrono::milliseconds(5)))
                return;
        }
        exchange.respond(200, { { "Content-Type", "text/html; charset=utf-8" } }, pageBytes("held page held page"));
    });
    ASSERT_TRUE(server.start());
    KeywordAnalysisWindow window;
    window.show();
    window.setPage({ server.url("/held"), {}, std::nullopt });
    EXPECT_EQ(window.analysis().state(), KeywordAnalysis::State::Loading);
    EXPECT_TRUE(window.busyIndicator()->isVisible());
    EXPECT_EQ(window.table()->rowCount(), 0);
    released = true;
    QTRY_VERIFY_WITH_TIMEOUT(window.analysis().state() == KeywordAnalysis::State::Ready, 30000);
    EXPECT_FALSE(window.busyIndicator()->isVisible());
    ASSERT_EQ(window.table()->rowCount(), 2);
    EXPECT_EQ(window.table()->item(0, 0)->text(), "held");
}
