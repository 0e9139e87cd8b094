#include "../../platform/ScriptedHttpServer.h"
#include "TestSupport.h"

#include "crawl/web/SiteThumbnailGetter.h"
#include "crawl/web/ThumbnailOwner.h"
#include "platform/CookieJar.h"
#include "platform/web/RenderProfile.h"

#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

struct RecordingOwner : ThumbnailOwner {
    void thumbnailWritten(const QString& identifier, const QString& path) override
    {
        written.append({ identifier, path });
    }
    QList<QPair<QString, QString>> written;
};

} // namespace

// The starting URL becomes a URL as the cookie window makes it: a local path becomes a file URL.
TEST(SiteThumbnailGetter, UrlOfStartingText)
{
    const struct {
        const char* text;
        const char* url;
    } cases[] = {
        { "a.com", "http://a.com" },
        { "https://example.org/x", "https://example.org/x" },
        { "example.org/some/page.html", "http://example.org/some/page.html" },
        { "/Users/me/My Site/index.html", "file:///Users/me/My%20Site/index.html" },
        { "", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(SiteThumbnailGetter::urlFor(QString::fromUtf8(c.text)).toString(QUrl::FullyEncoded),
            QString::fromUtf8(c.url))
            << c.text;
}

// The page is drawn to a 392 x 256 TIFF file (its folder made when missing), and the owner is told
// which site's picture it is and where.
TEST(SiteThumbnailGetter, WritesTiffOfTheSiteAndTellsOwner)
{
    ScriptedHttpServer server;
    server.route("/index.html", [](ScriptedHttpServer::Exchange& ex) {
        ex.respond(200, { { "Content-Type", "text/html" } },
            "<html><body style=\"margin:0;background:#0000ff\"><h1>Home</h1></body></html>");
    });
    ASSERT_TRUE(server.start());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("thumbs/site.tiff"));
    RecordingOwner owner;
    CookieJar jar;
    RenderProfile profile(jar);
    SiteThumbnailGetter getter(server.url(QStringLiteral("/index.html")), path, &owner, profile);
    getter.setIdentifier(QStringLiteral("20240101-120000"));
    getter.getImage();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !owner.written.isEmpty(); }, 20s));
    EXPECT_EQ(owner.written.first(), qMakePair(QStringLiteral("20240101-120000"), path));

    QImageReader reader(path);
    EXPECT_EQ(reader.format(), QByteArray("tiff"));
    const QImage picture = reader.read();
    ASSERT_FALSE(picture.isNull()) << reader.errorString().toStdString();
    EXPECT_EQ(picture.size(), QSize(392, 256));
    const QColor corner = picture.pixelColor(380, 240);
    EXPECT_LT(corner.red(), 40);
    EXPECT_GT(corner.blue(), 200);
}
