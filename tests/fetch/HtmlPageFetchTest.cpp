#include "TestSupport.h"

#include "ScriptedHttpServer.h"

#include "fetch/HtmlPageFetch.h"
#include "parse/KstvParser.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

const QByteArray kPage = "<html><head><title>Served</title></head><body><a href='/x'>x</a></body></html>";

// A page is handed on only when it is HTML by its Content-Type, with the charset that header
// names; redirects are followed, and media files are never requested at all.
TEST(HtmlPageFetch, HandsOnHtmlPagesWithTheirHeaderCharset)
{
    ScriptedHttpServer server;
    const auto serve = [&server](const QByteArray& path, QByteArray contentType, QByteArray body) {
        server.route(path, [contentType, body](ScriptedHttpServer::Exchange& exchange) {
            exchange.respond(200, { { "Content-Type", contentType } }, body);
        });
    };
    serve("/page.html", "text/html", kPage);
    serve("/latin2", "TEXT/HTML; Charset=\"ISO-8859-2\"", kPage);
    serve("/page.txt", "text/plain", kPage);
    serve("/empty", "text/html", {});
    serve("/missing.pdf", "text/html", kPage);
    server.route("/moved", [](ScriptedHttpServer::Exchange& exchange) {
        exchange.respond(301, { { "Location", "/latin2" } });
    });
    ASSERT_TRUE(server.start());

    struct Case {
        const char* path;
        bool ok;
        TextEncoding encoding;
    };
    const Case cases[] = {
        { "/page.html", true, TextEncodings::Utf8 },
        { "/latin2", true, TextEncodings::Latin2 },
        { "/moved", true, TextEncodings::Latin2 },
        { "/page.txt", false, {} },
        { "/empty", false, {} },
        { "/nothing-here", false, {} },
        { "/missing.pdf", false, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const Result<FetchedPage> page
            = HtmlPageFetch::fetch(server.url(QString::fromLatin1(c.path)), QStringLiteral("Probe/1"));
        ASSERT_EQ(page.ok(), c.ok) << (page.ok() ? QString() : page.error().message).toStdString();
        if (!c.ok) {
            EXPECT_FALSE(page.error().message.isEmpty());
            continue;
        }
        EXPECT_EQ(page.value().body, kPage);
        EXPECT_EQ(page.value().url, server.url(QString::fromLatin1(c.path)));
        EXPECT_EQ(page.value().encoding, c.encoding);
    }
    EXPECT_EQ(server.requestCount("/missing.pdf"), 0);
    EXPECT_EQ(server.requests().first().header("User-Agent"), "Probe/1");

    // What the parser then makes of it.
    const Result<FetchedPage> page = HtmlPageFetch::fetch(server.url("/page.html"), QString());
    ASSERT_TRUE(page.ok());
    const auto parser = KstvParser::initWithDataWithSEOCheckNoIndexUseEncodingPlainTextMode(
        page.value().body, true, false, page.value().encoding, false);
    ASSERT_TRUE(parser);
    EXPECT_EQ(parser->getTitle(), "Served");
    EXPECT_EQ(parser->getNextHref(), QStringLiteral("/x"));
}

// A local file has no Content-Type and is taken as it stands, even with a space in its name.
TEST(HtmlPageFetch, ReadsLocalFiles)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("local page.html");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<title>Local</title><a href=y>y</a>");
    file.close();
    const Result<FetchedPage> page
        = HtmlPageFetch::fetch(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded), QString());
    ASSERT_TRUE(page.ok());
    EXPECT_EQ(page.value().body, "<title>Local</title><a href=y>y</a>");
    EXPECT_EQ(page.value().encoding, TextEncodings::Utf8);
}

// A fetch whose server sends the head and then keeps it waiting ends soon after its cancel is
// set, long before the fetch's own time-out, as a cancelled fetch.
TEST(HtmlPageFetch, CancelEndsAWaitingFetch)
{
    ScriptedHttpServer server;
    server.route("/stalls",
        ScriptedHttpServer::stallAfter(
            "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 100000\r\n\r\n<html>"));
    ASSERT_TRUE(server.start());

    std::atomic<bool> cancel { false };
    std::atomic<bool> ended { false };
    std::optional<Result<FetchedPage>> outcome;
    std::thread fetcher([&] {
        outcome.emplace(HtmlPageFetch::fetch(server.url("/stalls"), QString(), &cancel));
        ended.store(true);
    });
    ASSERT_TRUE(TestSupport::waitUntil([&] { return server.requestCount("/stalls") == 1; }, std::chrono::seconds(30)));
    QElapsedTimer sinceCancel;
    sinceCancel.start();
    cancel.store(true);
    // Well below the 60 s time-out the fetch would otherwise run into.
    const bool endedEarly = TestSupport::waitUntil([&] { return ended.load(); }, std::chrono::seconds(30));
    fetcher.join();
    EXPECT_TRUE(endedEarly) << sinceCancel.elapsed() << " ms";
    ASSERT_TRUE(outcome.has_value());
    ASSERT_FALSE(outcome->ok());
    EXPECT_EQ(outcome->error().kind, ErrorKind::Cancelled);
}

} // namespace
