/*
 * Checks that image lookup by name works from both sides: known names must yield a non-null icon
 * and a pixmap that has the requested size and visible content, while unknown names must yield
 * null for both. One helper supplies the list of known names and another scans a rendered pixmap
 * for content. The remaining tests compare rendered pictures with each other and check which names
 * count as templates.
 */
#include "views/NamedImages.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

// Holds the eleven progress steps, progress0 to progress10, then the fixed names. "progbar" and
// "database" appear both bare and with ".png", so both spellings go through the drawing test.
QStringList everyName()
{
    QStringList names;
    for (int step = 0; step <= 10; ++step)
        names << QStringLiteral("progress%1").arg(step);
    names << QStringLiteral("defaultWebIcon") << QStringLiteral("progbar.png") << QStringLiteral("progbar")
          << QStringLiteral("database.png") << QStringLiteral("database") << QStringLiteral("tableicon")
          << QStringLiteral("cogTemplate") << QStringLiteral("filter") << QStringLiteral("binoculars")
          << QStringLiteral("links") << QStringLiteral("folderImage") << QStringLiteral("sitemap")
          << QStringLiteral("target") << QStringLiteral("spelling") << QStringLiteral("padlock-open")
          << QStringLiteral("search") << QStringLiteral("NSFolder") << QStringLiteral("tarvelin");
    return names;
}

// Stops at the first pixel whose alpha is above zero. A null pixmap converts to an image of zero
// width and height, so the loops do not run and the result is false.
bool hasVisiblePixel(const QPixmap& pixmap)
{
    const QImage image = pixmap.toImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                return true;
    return false;
}

}

// Every name the windows ask for draws something at a small and a large size.
TEST(NamedImages, EveryNameDrawsAtSmallAndLargeSizes)
{
    for (const QString& name : everyName()) {
        // The loop runs many names through the same assertions, so the trace puts the current name
        // into any failure message.
        SCOPED_TRACE(name.toStdString());
        ASSERT_FALSE(NamedImages::icon(name).isNull());
        for (const int side : { 16, 64 }) {
            const QPixmap image = NamedImages::pixmap(name, QSize(side, side));
            ASSERT_FALSE(image.isNull());
            EXPECT_EQ(image.size(), QSize(side, side));
            EXPECT_TRUE(hasVisiblePixel(image));
            EXPECT_FALSE(NamedImages::icon(name).pixmap(QSize(side, side)).isNull());
        }
    }
}

// A name that is not one of ours, or that tries to reach another resource, gives nothing.
TEST(NamedImages, UnknownNamesAreNull)
{
    // QString() covers the null string and ".png" a suffix with no name before it. "progress11"
    // lies one past the last step that everyName() lists.
    for (const QString& name : { QStringLiteral("nosuchimage"), QString(), QStringLiteral(".png"),
             QStringLiteral("../images/search"), QStringLiteral("progress11") }) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(NamedImages::icon(name).isNull());
        EXPECT_TRUE(NamedImages::pixmap(name, QSize(16, 16)).isNull());
    }
}

// The progress steps are distinct drawings (a ring filling up), and ".png" names the same image.
TEST(NamedImages, ProgressStepsDifferAndPngSuffixIsIgnored)
{
    const QSize size(32, 32);
    // The comparison goes through QImage because QPixmap has no equality operator, while QImage
    // compares size and pixel content.
    EXPECT_NE(NamedImages::pixmap(QStringLiteral("progress3"), size).toImage(),
        NamedImages::pixmap(QStringLiteral("progress7"), size).toImage());
    EXPECT_EQ(NamedImages::pixmap(QStringLiteral("database.png"), size).toImage(),
        NamedImages::pixmap(QStringLiteral("database"), size).toImage());
}

// Path-bar images are templates; pictures with their own colours are not.
TEST(NamedImages, TemplateImagesAreThePathBarSymbols)
{
    for (const char* name :
        { "cogTemplate", "filter", "binoculars", "links", "sitemap", "target", "spelling", "padlock-open", "search" })
        EXPECT_TRUE(NamedImages::isTemplate(QString::fromLatin1(name))) << name;
    for (const char* name : { "tableicon", "folderImage", "defaultWebIcon", "progress5", "database.png", "tarvelin" })
        EXPECT_FALSE(NamedImages::isTemplate(QString::fromLatin1(name))) << name;
}
