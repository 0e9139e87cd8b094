/*
 * Captures a plain green page through PageThumbnailer and checks the PNG on disk. The capture
 * reports by signal, so the test spins the event loop until the path arrives, then reads the file
 * back.
 */
#include "LocalSite.h"
#include "TestSupport.h"

#include "platform/CookieJar.h"
#include "platform/web/RenderProfile.h"
#include "platform/webview/PageThumbnailer.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

// The picture written is the drawn page at the size asked for.
TEST(PageThumbnailer, WritesAPngOfThePageAtTheGivenSize)
{
    LocalSite site;
    site.addHtml("/site.html", "<html><body style=\"margin:0;background:#00ff00\"><h1>Home</h1></body></html>");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("thumb.png"));
    CookieJar jar;
    RenderProfile profile(jar);
    PageThumbnailer thumbnailer(profile);
    QStringList written;
    QObject::connect(
        &thumbnailer, &PageThumbnailer::thumbnailWritten, [&](const QString& file) { written.append(file); });
    // A reported failure is recorded with its message, but the wait still runs its full 20 s, as
    // only thumbnailWritten fills `written`.
    QObject::connect(&thumbnailer, &PageThumbnailer::thumbnailFailed,
        [](const QString&, const QString& message) { ADD_FAILURE() << message.toStdString(); });
    thumbnailer.capture(QUrl(site.url("/site.html")), path, QSize(392, 256));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !written.isEmpty(); }, 20s));
    EXPECT_EQ(written.first(), path);

    QImage picture(path, "PNG");
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), QSize(392, 256));
    // Far from the heading, the page's own background shows.
    const QColor corner = picture.pixelColor(380, 240);
    // The page's #00ff00 is red 0, green 255, blue 0; the margins leave room for small colour
    // shifts.
    EXPECT_LT(corner.red(), 40);
    EXPECT_GT(corner.green(), 200);
    EXPECT_LT(corner.blue(), 40);
}
