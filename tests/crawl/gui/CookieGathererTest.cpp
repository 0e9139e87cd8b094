#include "crawl/gui/CookieGatherer.h"
#include "platform/CookieJar.h"
#include "platform/web/RenderProfile.h"

#include "LocalSite.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

class CookieGathererTest : public ::testing::Test {
protected:
    CookieJar jar;
    RenderProfile profile { jar };
    LocalSite site;
};

bool jarHolds(const CookieJar& jar, const QUrl& url, const QString& name, const QString& value)
{
    for (const Cookie& cookie : jar.cookiesFor(url)) {
        if (cookie.name == name && cookie.value == value)
            return true;
    }
    return false;
}

}

// Starting-URL texts become the URL the window opens.
TEST(CookieGathererUrl, TextsBecomeUrls)
{
    const std::pair<const char*, const char*> cases[] = {
        { "abc.de", "http://abc.de" },
        { "example.com/shop", "http://example.com/shop" },
        { "https://example.com/a?b=1", "https://example.com/a?b=1" },
        { "/home/me/My Site/index.html", "file:///home/me/My%20Site/index.html" },
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(CookieGatherer::urlForText(QString::fromUtf8(text)).toString(QUrl::FullyEncoded),
            QString::fromLatin1(expected))
            << text;
}

// A cookie the site sets in the window lands in the crawl's jar; opening again reloads the page.
TEST_F(CookieGathererTest, GathersCookiesIntoTheJar)
{
    site.add("/login",
        LocalSite::page("<html><body>logged in</body></html>", "text/html; charset=utf-8", 200,
            { "Set-Cookie: session=abc123; Path=/" }));
    CookieGatherer window(profile);
    int loads = 0;
    QObject::connect(&window, &CookieGatherer::loadFinished, [&](bool ok, int) { loads += ok ? 1 : 0; });

    const QUrl url(site.url(QStringLiteral("/login")));
    window.initWithURL(url.toString());
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.requestedUrl(), url);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return jarHolds(jar, url, QStringLiteral("session"), "abc123"); }, 30s));

    ASSERT_TRUE(TestSupport::waitUntil([&] { return loads == 1; }, 30s));
    window.initWithURL(url.toString());
    ASSERT_TRUE(TestSupport::waitUntil([&] { return loads == 2; }, 30s));
    EXPECT_EQ(site.countOf("/login"), 2);
}

// Without a starting URL nothing is opened.
TEST_F(CookieGathererTest, EmptyStartingUrlOpensNothing)
{
    CookieGatherer window(profile);
    window.initWithURL(QStringLiteral("  "));
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(window.requestedUrl().isEmpty());
}
