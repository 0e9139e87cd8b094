#include "CrawlFixture.h"

#include "../sites/SitesFixture.h"

#include "crawl/ConfigManagerCrawlSite.h"
#include "sites/KstvSettingsForm.h"

#include <gtest/gtest.h>

namespace {

// A site whose form can be swapped for another site's, as a window does when it shows another site.
class SwappingSite : public FakeCrawlSite {
public:
    KstvSettingsForm& form() override { return other ? *other : FakeCrawlSite::form(); }
    const KstvSettingsForm& form() const override { return other ? *other : FakeCrawlSite::form(); }
    QString siteId() const override { return other ? QStringLiteral("other") : FakeCrawlSite::siteId(); }
    KstvSettingsForm* other = nullptr;
};

}

// The live settings a running scan follows are read again after every change of its site's form,
// however it was made. While the window shows another site, the scan keeps what its own site last
// held (a fragile site scanned gently is not hit at the other site's rate), and follows its own
// form again once it is shown again.
TEST(CrawlSite, LiveSettingsFollowTheScannedSiteOnly)
{
    SwappingSite site;
    KstvSettingsForm& form = site.form();
    form.setSliderValue(QStringLiteral("numberOfThreads"), 5);
    form.setText(QStringLiteral("delayField"), QStringLiteral("0.5"));
    site.followLiveSettingsOf(site.siteId(), { 5, 0.5 });
    EXPECT_EQ(site.liveSettings().requestSlots, 5);
    EXPECT_EQ(site.liveSettings().delaySeconds, 0.5);

    form.setSliderValue(QStringLiteral("numberOfThreads"), 9);
    EXPECT_EQ(site.liveSettings().requestSlots, 9);
    form.setText(QStringLiteral("delayField"), QStringLiteral("2s"));
    EXPECT_EQ(site.liveSettings().delaySeconds, 2.0);
    // A narrower range clamps the value without a change signal of its own.
    form.setSliderRange(QStringLiteral("numberOfThreads"), 1, 3);
    EXPECT_EQ(site.liveSettings().requestSlots, 3);

    KstvSettingsForm other;
    other.setSliderValue(QStringLiteral("numberOfThreads"), 16);
    other.setText(QStringLiteral("delayField"), QStringLiteral("0"));
    site.other = &other;
    EXPECT_EQ(site.liveSettings().requestSlots, 3);
    EXPECT_EQ(site.liveSettings().delaySeconds, 2.0);
    other.setSliderValue(QStringLiteral("numberOfThreads"), 20);
    EXPECT_EQ(site.liveSettings().requestSlots, 3) << "another site's change is not the scan's";
    site.other = nullptr;
    form.setSliderValue(QStringLiteral("numberOfThreads"), 2);
    EXPECT_EQ(site.liveSettings().requestSlots, 2);

    // A scan started while the other site is shown follows that one, from its start.
    site.other = &other;
    site.followLiveSettingsOf(site.siteId(), { 7, 1.0 });
    EXPECT_EQ(site.liveSettings().requestSlots, 20);
    EXPECT_EQ(site.liveSettings().delaySeconds, 0.0);
}

// The controller's request rate is its scan's: a click on another site while the scan runs does
// not hand the scan that site's slots and delay.
TEST_F(CrawlFixture, RunningScanKeepsItsOwnSitesRequestRate)
{
    form().setSliderValue(QStringLiteral("numberOfThreads"), 1);
    form().setText(QStringLiteral("delayField"), QStringLiteral("5"));
    TestHttpServer server;
    server.put(QStringLiteral("index.html"), "<html><body>x</body></html>");
    ASSERT_TRUE(startAndWait(server.host() + QStringLiteral("/index.html")));
    ASSERT_EQ(hub->runState(), ScanRunState::Running);

    // The window shows another site: its form now holds that site's settings.
    form().setSliderValue(QStringLiteral("numberOfThreads"), 16);
    form().setText(QStringLiteral("delayField"), QStringLiteral("0"));
    site.shownId = QStringLiteral("another");
    EXPECT_EQ(hub->liveSettings().requestSlots, 1);
    EXPECT_EQ(hub->liveSettings().delaySeconds, 5.0);
}

namespace {

/// A window's site manager over stored sites, and the crawl's view of its current site.
class ImagesBoxTest : public SitesFixture {
protected:
    ConfigManagerCrawlSite crawlSite { *manager };
};

} // namespace

// The images box and the scan agree from the first scan on: a site stored without the switch
// shows the box off and checks no images; when sitemaps take images the start ticks the box, the
// scan checks images, and the site keeps the tick for the scans after it (scheduled ones too).
TEST_F(ImagesBoxTest, ScanChecksImagesExactlyWhenTheBoxIsOn)
{
    struct Case {
        const char* name;
        std::optional<bool> stored;
        bool sitemapTakesImages;
        bool checked;
    } cases[] = {
        { "stored without the switch", std::nullopt, false, false },
        { "stored off", false, false, false },
        { "stored on", true, false, true },
        { "stored off, sitemap takes images", false, true, true },
        { "stored without the switch, sitemap takes images", std::nullopt, true, true },
    };
    QVariantList sites;
    for (int i = 0; i < int(std::size(cases)); ++i) {
        QVariantMap site { { "id", QStringLiteral("s%1").arg(i) },
            { "startingUrl", QStringLiteral("http://a.test/") } };
        if (cases[i].stored)
            site.insert(QStringLiteral("checkImages"), *cases[i].stored);
        sites.append(site);
    }
    startWithStoredSites(sites);
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        defaults->set(QStringLiteral("includeimagesinsitemap"), c.sitemapTakesImages);
        ASSERT_TRUE(manager->selectSiteWithID(QStringLiteral("s%1").arg(i)));
        const ScanSettings scan = crawlSite.settingsForNewScan(*defaults);
        EXPECT_EQ(form().isOn(QStringLiteral("imgButton")), c.checked);
        EXPECT_EQ(scan.imagesOn, c.checked);
        EXPECT_EQ(scan.parser.checkImages, c.checked);
        if (c.sitemapTakesImages) {
            EXPECT_TRUE(manager->getImagesOnForCurrentSite()) << "the site keeps the tick";
        }
    }
}
