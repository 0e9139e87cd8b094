/*
 * Checks the helpers that produce a site row's texts and thumbnail frame, the path bar's segments
 * and the context help's size and topics. The tests pass plain values in and compare what comes
 * back, so they need no fixture, form or stored sites.
 */
#include "sites/KstvContextHelp.h"
#include "sites/KstvPathSegments.h"
#include "sites/KstvSiteRowLayout.h"
#include "sites/KstvSiteRowTexts.h"

#include <QDateTime>

#include <gtest/gtest.h>

// The last-checked line needs a date; the tooltip also shows a status alone.
TEST(SiteRowTexts, LastCheckedLine)
{
    const QDateTime date(QDate(2024, 1, 31), QTime(15, 45));
    // The cases below reuse this text, so they pin how the line is put together, while the date's
    // own format is pinned only as far as containing the year.
    const QString dateText = KstvSiteRowTexts::dateText({ { "dateStamp", date } });
    ASSERT_FALSE(dateText.isEmpty());
    EXPECT_TRUE(dateText.contains("2024"));

    struct Case {
        QVariantMap site;
        QString text;
        QString toolTip;
    };
    // With a status but no date the visible line stays empty, and the tooltip has nothing between
    // "Last checked " and the comma.
    const Case cases[] = {
        { {}, "", "" },
        { { { "status", "5 of 5 links checked, 0 bad" } }, "", "Last checked , 5 of 5 links checked, 0 bad" },
        { { { "dateStamp", date }, { "status", "ok" } }, "Last checked " + dateText,
            "Last checked " + dateText + ", ok" },
    };
    for (const Case& c : cases) {
        const auto line = KstvSiteRowTexts::lastChecked(c.site);
        EXPECT_EQ(line.text, c.text);
        EXPECT_EQ(line.toolTip, c.toolTip);
    }
    // An absent name reads "error" but a name stored as empty text stays empty, so the two cases
    // must not be merged.
    EXPECT_EQ(KstvSiteRowTexts::nameText({}), "error");
    EXPECT_EQ(KstvSiteRowTexts::nameText({ { "name", "" } }), "");
}

// Thumbnails keep a 4:3 frame 2 points below the row's top and disappear below 16 points.
TEST(SiteRowLayout, ThumbnailFrame)
{
    // A height of 60 gives a width of 60 * 4 / 3 = 80, and the 2-point offset does not shorten the
    // height.
    EXPECT_EQ(KstvSiteRowLayout::thumbnailFrame(5, 60), QRect(5, 2, 80, 60));
    // The height must not be rounded before the limit is applied: 15.9 would become 16 and the
    // frame would no longer be empty.
    EXPECT_TRUE(KstvSiteRowLayout::thumbnailFrame(5, 15.9).isEmpty());
}

// The path bar's segments for the window's state.
TEST(PathSegments, NumbersForState)
{
    struct Case {
        bool folders;
        bool folderSelected;
        bool site;
        std::optional<MainPane> tab;
        FinishAction finishAction;
        QList<int> numbers;
    };
    // The path starts with 1 without folders, 3 with folders but none selected, or 7 with one
    // selected. A current site adds 2. A results pane adds 4 and its own number, Scanning adds 5
    // without 4, and Summary or no tab adds nothing. So a site in a selected folder with
    // LinkResults in view gives 7, 2, 4, 6.
    const Case cases[] = {
        { false, false, false, MainPane::Sites, FinishAction::PlainScan, { 1 } },
        { false, false, true, MainPane::Summary, FinishAction::PlainScan, { 1, 2 } },
        { true, false, false, MainPane::Settings, FinishAction::PlainScan, { 3 } },
        { true, true, true, MainPane::LinkResults, FinishAction::PlainScan, { 7, 2, 4, 6 } },
        { false, false, true, MainPane::Sitemap, FinishAction::PlainScan, { 1, 2, 4, 8 } },
        { false, false, true, MainPane::Sitemap, FinishAction::PageSearch, { 1, 2, 4, 17 } },
        { false, false, false, MainPane::InsecureContent, FinishAction::PlainScan, { 1, 4, 16 } },
        { false, false, false, MainPane::Scanning, FinishAction::PlainScan, { 1, 5 } },
        { false, false, false, std::nullopt, FinishAction::PlainScan, { 1 } },
        { false, false, true, MainPane::Summary, FinishAction::PlainScan, { 1, 2 } },
        { false, false, true, MainPane::Seo, FinishAction::PlainScan, { 1, 2, 4, 9 } },
    };
    for (const Case& c : cases) {
        KstvPathSegments::State state;
        state.organiseIntoFolders = c.folders;
        state.folderSelected = c.folderSelected;
        state.siteCurrent = c.site;
        state.tabInView = c.tab;
        state.finishAction = c.finishAction;
        // An empty optional must not be dereferenced, so a state without a tab is labelled 0.
        EXPECT_EQ(KstvPathSegments::numbers(state), c.numbers) << (c.tab ? int(*c.tab) : 0);
    }

    KstvPathSegments::State state;
    state.siteName = "My site";
    state.folderName = "Work";
    EXPECT_EQ(KstvPathSegments::segment(2, state).title, "My site");
    EXPECT_EQ(KstvPathSegments::segment(7, state).iconName, "folderImage");
    // Segment 17 takes the place of 8 after a page search, yet its action still names the sitemap
    // results.
    EXPECT_EQ(KstvPathSegments::segment(17, state).action, "showResultsSitemap");
    EXPECT_TRUE(KstvPathSegments::segment(9, state).templateIcon);
    EXPECT_FALSE(KstvPathSegments::segment(1, state).templateIcon);
    // A number without a segment gives empty texts instead of failing.
    const auto unknown = KstvPathSegments::segment(11, state);
    EXPECT_TRUE(unknown.title.isEmpty());
    EXPECT_TRUE(unknown.action.isEmpty());
}

// Popover height grows by one line per whole 55 characters.
TEST(ContextHelp, PopoverSize)
{
    struct Case {
        int length;
        int height;
    };
    // Each whole 55 characters add 17 to a base of 67. A length of 443 holds 8 of them, so the
    // height is 67 + 8 * 17 = 203.
    const Case cases[] = { { 0, 67 }, { 54, 67 }, { 55, 84 }, { 443, 203 } };
    for (const Case& c : cases) {
        const QRect frame = KstvContextHelp::resizeFrameForString(QRect(3, 4, 10, 10), QString(c.length, 'x'));
        // The position is kept, while the width becomes 438 whatever width was passed in.
        EXPECT_EQ(frame, QRect(3, 4, 438, c.height)) << c.length;
    }
}

// Topics: the more-help subject replaces every space, and the fixed texts are kept exactly.
TEST(ContextHelp, Topics)
{
    const auto* threads = KstvContextHelp::topicForAction("threads");
    // The key is read through this pointer next, so a missing topic has to end the test here.
    ASSERT_NE(threads, nullptr);
    EXPECT_EQ(KstvContextHelp::moreHelpUrl("https://example.test/s", threads->key).toString(),
        "https://example.test/s?subject=Threads_/_timeout_/_delay");
    EXPECT_EQ(KstvContextHelp::topicForAction("lastmod")->text,
        "Note that, at present, if you change the lastmod or pdf setting, you'll need to re-scan");
    EXPECT_EQ(KstvContextHelp::topicForAction("sitemapFilenameOption")->key, "Robots- Sitemap");
    // An action can be known and still have no topic, so callers must check for null before
    // reading a text or key.
    EXPECT_EQ(KstvContextHelp::topicForAction("seo"), nullptr);
    EXPECT_TRUE(KstvContextHelp::isEmptyAction("seo"));
    EXPECT_TRUE(KstvContextHelp::opensArticle("authentication"));
}
