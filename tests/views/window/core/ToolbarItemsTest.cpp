#include "views/window/core/KstvSplitLimits.h"
#include "views/window/core/KstvToolbarItems.h"

#include <gtest/gtest.h>

namespace {

QStringList labels(const QStringList& identifiers)
{
    QStringList shown;
    for (const QString& identifier : identifiers) {
        if (KstvToolbarItems::isSeparator(identifier))
            shown.append(identifier == KstvToolbarItems::spaceIdentifier ? "space" : "flexible");
        else
            shown.append(KstvToolbarItems::shownLabel(*KstvToolbarItems::item(identifier)));
    }
    return shown;
}

}

// The main toolbar starts with "Add site" and has nine entries; any other toolbar starts with
// "Inspect" and has eight. Every allowed and default identifier builds an item or a separator.
TEST(ToolbarItems, DefaultAndAllowedArrangements)
{
    const QString main = KstvToolbarItems::mainToolbarIdentifier;
    EXPECT_EQ(labels(KstvToolbarItems::defaultIdentifiers(main)),
        QStringList(
            { "Add site", "Inspect", "space", "Print", "Export CSV", "flexible", "Preferences", "Customise", "Help" }));
    EXPECT_EQ(labels(KstvToolbarItems::defaultIdentifiers("other")),
        QStringList(
            { "Inspect", "Bad links only", "space", "Print", "Export CSV", "flexible", "Preferences", "Help" }));
    EXPECT_EQ(KstvToolbarItems::allowedIdentifiers(main).size(), 12);
    EXPECT_EQ(KstvToolbarItems::allowedIdentifiers("other").size(), 9);
    for (const QString& toolbar : { main, QStringLiteral("other") }) {
        for (const QString& identifier : KstvToolbarItems::allowedIdentifiers(toolbar))
            EXPECT_TRUE(KstvToolbarItems::isSeparator(identifier) || KstvToolbarItems::item(identifier))
                << identifier.toStdString();
    }
    // The two image items appear only when a saved arrangement names them.
    EXPECT_FALSE(KstvToolbarItems::allowedIdentifiers(main).contains("refreshItemIdentifier"));
    EXPECT_EQ(KstvToolbarItems::item("refreshItemIdentifier")->paletteLabel, "");
    EXPECT_EQ(KstvToolbarItems::item("addItemIdentifier")->paletteLabel, "Add website");
    EXPECT_TRUE(KstvToolbarItems::selectableIdentifiers().isEmpty());
}

// A saved arrangement from an earlier version loads without the retired items.
TEST(ToolbarItems, RetiredIdentifiersBuildNothing)
{
    for (const char* retired : { "pauseItemIdentifier", "playItemIdentifier", "flatViewItemIdentifier",
             "exportTextItemIdentifier", "exportGraphItemIdentifier", "" })
        EXPECT_FALSE(KstvToolbarItems::item(QString::fromLatin1(retired))) << retired;
    EXPECT_EQ(KstvToolbarItems::usableArrangement({ "addItemIdentifier", "exportGraphItemIdentifier",
                  KstvToolbarItems::spaceIdentifier, "refreshItemIdentifier" }),
        QStringList({ "addItemIdentifier", KstvToolbarItems::spaceIdentifier, "refreshItemIdentifier" }));
}

// "Re-check bad links" is off before a scan and while it runs; on once it is paused or finished.
// Every other item is always on.
TEST(ToolbarItems, RecheckFollowsTheRunFlags)
{
    struct Case {
        const char* when;
        KstvToolbarItems::RunFlags flags;
        bool enabled;
    };
    const Case cases[] = {
        { "before any scan or running", { false, false }, false },
        { "paused", { false, true }, true },
        { "finished", { true, false }, true },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KstvToolbarItems::isEnabled("refreshItemIdentifier", c.flags), c.enabled) << c.when;
        EXPECT_TRUE(KstvToolbarItems::isEnabled("badLinksItemIdentifier", c.flags)) << c.when;
        EXPECT_TRUE(KstvToolbarItems::isEnabled("myPrintItemIdentifier", c.flags)) << c.when;
    }
}

// The divider limits, with a narrow window clamped so its maximum never falls below its minimum.
TEST(SplitLimits, RangesClampedForNarrowWindows)
{
    using Split = KstvSplitLimits::Split;
    struct Case {
        Split split;
        int width;
        int minimum;
        int maximum;
    };
    const Case cases[] = {
        { Split::Main, 1000, 192, 230 },
        { Split::Main, 800, 192, 192 },
        { Split::Main, 0, 192, 192 },
        { Split::Other, 1200, 192, 430 },
        { Split::Secondary, 1000, 500, 637 },
        { Split::Secondary, 700, 500, 500 },
    };
    for (const Case& c : cases) {
        const KstvSplitLimits::Range range = KstvSplitLimits::range(c.split, c.width);
        EXPECT_EQ(range.minimum, c.minimum) << c.width;
        EXPECT_EQ(range.maximum, c.maximum) << c.width;
    }
}
