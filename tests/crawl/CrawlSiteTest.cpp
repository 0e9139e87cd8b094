#include "CrawlFixture.h"

#include "sites/KstvSettingsForm.h"

#include <gtest/gtest.h>

namespace {

// A site whose form can be swapped for another, as a window does when it shows another site.
class SwappingSite : public FakeCrawlSite {
public:
    KstvSettingsForm& form() override { return other ? *other : FakeCrawlSite::form(); }
    const KstvSettingsForm& form() const override { return other ? *other : FakeCrawlSite::form(); }
    KstvSettingsForm* other = nullptr;
};

}

// The live settings a running scan follows are read again after every change of the form, however
// it was made, and after the form itself was replaced.
TEST(CrawlSite, LiveSettingsFollowEveryChangeOfTheForm)
{
    SwappingSite site;
    KstvSettingsForm& form = site.form();
    form.setSliderValue(QStringLiteral("numberOfThreads"), 5);
    form.setText(QStringLiteral("delayField"), QStringLiteral("0.5"));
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
    other.setSliderValue(QStringLiteral("numberOfThreads"), 7);
    site.other = &other;
    EXPECT_EQ(site.liveSettings().requestSlots, 7);
    EXPECT_EQ(site.liveSettings().delaySeconds, 0.0);
    site.other = nullptr;
    EXPECT_EQ(site.liveSettings().requestSlots, 3);
}
