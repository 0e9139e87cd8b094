#include "parse/KstvParser.h"

#include "TestSupport.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// A page fetched by the parser itself is parsed only when it is HTML: by content type over
// HTTP, as it stands for a local file; some file types are never fetched.
TEST(KstvParserFetch, ParsesOnlyHtmlResponses)
{
    TestSupport::IsolatedHome home;
    QProcess server;
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(QStringLiteral("python3"), { QStringLiteral(TARVELIN_TEST_DATA "/typed_pages_server.py") });
    ASSERT_TRUE(server.waitForStarted(5000) && server.waitForReadyRead(10000));
    const int port = server.readLine().trimmed().toInt();
    ASSERT_GT(port, 0);
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(port);

    auto html = KstvParser::initWithUrl(base + "/page.html", QString());
    ASSERT_TRUE(html);
    EXPECT_EQ(html->getTitle(), "Served");
    EXPECT_EQ(html->getNextHref(), QStringLiteral("/x"));
    EXPECT_FALSE(KstvParser::initWithUrl(base + "/page.txt", QString()));
    EXPECT_FALSE(KstvParser::initWithUrl(base + "/missing.pdf", QString()));

    QTemporaryDir folder;
    const QString path = folder.filePath("local page.html");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<title>Local</title><a href=y>y</a>");
    file.close();
    auto local = KstvParser::initWithUrl(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded), QString());
    ASSERT_TRUE(local);
    EXPECT_EQ(local->getTitle(), "Local");

    server.kill();
    server.waitForFinished(5000);
}

} // namespace
