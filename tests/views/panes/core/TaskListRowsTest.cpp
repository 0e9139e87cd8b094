/*
 * Checks the functions that turn a row number and a TaskListState into a row's title, details,
 * availability text, lamp and click result. The state is passed in as an argument, so no window or
 * event loop is needed and a test just builds states and compares. The base state is a finished
 * scan whose siteId equals its dataSiteId; most cases copy it and change a few fields, so a
 * differing text or lamp can be traced to those fields.
 */
#include "views/panes/core/TaskListRows.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Lamp = TaskListRows::Lamp;
using Task = TaskListRows::Task;

/// A finished scan of the current site "a": 40 links on 12 pages, 3 bad, 9 sitemap pages,
/// spelling results and the spelling check on.
TaskListState scannedSite()
{
    TaskListState state;
    state.siteId = QStringLiteral("a");
    // Equal ids mean that the data in memory belongs to the current site; clearing or changing
    // siteId alone breaks the match.
    state.dataSiteId = QStringLiteral("a");
    state.links = 40;
    state.seoPages = 12;
    state.badLinks = 3;
    state.sitemapPages = 9;
    state.spellingResults = true;
    state.spellingOn = true;
    return state;
}

// Gathers the lamps in row order, so a case compares the whole list at once, its length included.
std::vector<Lamp> lamps(const TaskListState& state)
{
    std::vector<Lamp> all;
    for (int row = 0; row < TaskListRows::taskCount; ++row)
        all.push_back(TaskListRows::lamp(row, state));
    return all;
}

struct StateCase {
    const char* name;
    TaskListState state;
    /// Availability of rows 0 to 8.
    std::vector<QString> availability;
    std::vector<Lamp> lamps;
};

}

// The availability texts and lamps of every task row in the states the list meets: no site, the
// scan in memory belonging to another site, checks off, a scan without an orphan check, an https
// scan with insecure content and end-of-scan actions set.
TEST(TaskListRows, AvailabilityAndLampsFollowTheState)
{
    TaskListState noSite = scannedSite();
    // dataSiteId stays "a" and the counts stay filled in, yet row 0 must say "No data available"
    // and not report the 40 links.
    noSite.siteId.clear();
    TaskListState otherSite = scannedSite();
    otherSite.siteId = QStringLiteral("b");
    // With another site's data these two flags still turn the texts of rows 7 and 4 to
    // "Available", but only row 7's lamp lights; row 4's stays off.
    otherSite.insecureEntries = true;
    otherSite.actionsSet = true;
    TaskListState checksOff = scannedSite();
    checksOff.spellingOn = false;
    TaskListState grammarOnly = scannedSite();
    grammarOnly.spellingOn = false;
    // Grammar alone counts as a check being on: row 3 then reads "Scanned but no problems to
    // report", where the case above reads "Switched off in Settings / Options".
    grammarOnly.grammarOn = true;
    grammarOnly.spellingResults = false;
    TaskListState https = scannedSite();
    https.httpsScan = true;
    https.orphans = 2;
    https.actionsSet = true;
    TaskListState httpsClean = https;
    httpsClean.insecureEntries = false;
    // Set after the copy, so the two https cases differ in this one field: row 7 gives "Available"
    // with its lamp on, or "Nothing found" with it off.
    https.insecureEntries = true;
    TaskListState emptyScan = scannedSite();
    emptyScan.seoPages = 0;
    // Zero is a known count and gives row 1 the text "Scanned but no data to report", unlike the
    // unset count below, which gives an empty text.
    emptyScan.sitemapPages = 0;
    // A window without a sitemap view knows no sitemap count: the row claims none.
    TaskListState noSitemapView = scannedSite();
    noSitemapView.sitemapPages.reset();

    const QString rescan = QStringLiteral("Requires re-scan. Scan now");
    const QString search = QStringLiteral("Requires re-scan. Search now");
    const QString noActions = QStringLiteral("No actions set under Schedule in Settings");
    const QString orphansNeeded
        = QStringLiteral("Website data available but scan of local copy or remote directory required");
    const QString httpSite = QStringLiteral("Not applicable to http site");
    const QString links = QStringLiteral("Available (40 links on 12 pages, 3 bad)");
    const Lamp on = Lamp::Available;
    const Lamp off = Lamp::None;

    // Texts and lamps are listed by row number. Row 8 is available and lit in each case, while row
    // 5 asks for a search throughout.
    const std::vector<StateCase> cases {
        { "no site", noSite,
            { "No data available", rescan, rescan, "Scanned but no problems to report", noActions, search, rescan,
                httpSite, "Available" },
            { off, off, off, off, off, off, off, off, on } },
        { "another site's data", otherSite,
            { "No data available", rescan, rescan, "Scanned but no problems to report", "Available", search, rescan,
                "Available", "Available" },
            { off, off, off, off, off, off, off, on, on } },
        { "checks off", checksOff,
            { links, "Available (9 pages)", "Available (12 pages)", "Switched off in Settings / Options", noActions,
                search, orphansNeeded, httpSite, "Available" },
            { on, on, on, off, off, off, off, off, on } },
        { "grammar only, nothing found", grammarOnly,
            { links, "Available (9 pages)", "Available (12 pages)", "Scanned but no problems to report", noActions,
                search, orphansNeeded, httpSite, "Available" },
            { on, on, on, off, off, off, off, off, on } },
        { "https with insecure content, orphans and actions", https,
            { links, "Available (9 pages)", "Available (12 pages)", "Available", "Available", search, "Available",
                "Available", "Available" },
            { on, on, on, on, on, off, on, on, on } },
        { "https without insecure content", httpsClean,
            { links, "Available (9 pages)", "Available (12 pages)", "Available", "Available", search, "Available",
                "Nothing found", "Available" },
            { on, on, on, on, on, off, on, off, on } },
        { "scan without pages", emptyScan,
            { "Available (40 links on 0 pages, 3 bad)", "Scanned but no data to report",
                "Scanned but no pages to report", "Available", noActions, search, orphansNeeded, httpSite,
                "Available" },
            { on, off, off, on, off, off, off, off, on } },
        { "no sitemap count", noSitemapView,
            { links, "", "Available (12 pages)", "Available", noActions, search, orphansNeeded, httpSite, "Available" },
            { on, off, on, on, off, off, off, off, on } },
    };
    for (const StateCase& c : cases) {
        // operator[] does not check its index, so each case must list a text for each of the
        // taskCount rows; a new task needs a new text and lamp in all of them.
        for (int row = 0; row < TaskListRows::taskCount; ++row)
            EXPECT_EQ(
                TaskListRows::availability(row, c.state).toStdString(), c.availability[std::size_t(row)].toStdString())
                << c.name << ", row " << row;
        EXPECT_EQ(lamps(c.state), c.lamps) << c.name;
    }
}

// A page search turns row 1 into the search results, with two spaces before the quoted term.
TEST(TaskListRows, PageSearchRow)
{
    TaskListState state = scannedSite();
    EXPECT_EQ(TaskListRows::title(1, state), "  Sitemap");
    state.pageSearch = true;
    state.searchTerm = QStringLiteral("widgets");
    EXPECT_EQ(TaskListRows::title(1, state), "  Page search");
    EXPECT_EQ(TaskListRows::details(1, state), "Search results for  'widgets'");
    EXPECT_EQ(TaskListRows::title(0, state), "  Links");
    // Row numbers past the end or below zero give an empty string.
    EXPECT_EQ(TaskListRows::title(9, state), "");
    EXPECT_EQ(TaskListRows::availability(-1, state), "");
}

// Only the orphans row looks at the data: without orphans to show it offers the check.
TEST(TaskListRows, ClicksOpenTheirPaneOrSheet)
{
    using Click = TaskListRows::Click;
    TaskListState state = scannedSite();
    EXPECT_EQ(TaskListRows::click(Task::Orphans, state), Click::OrphanSheet);
    // One orphan is enough for ShowOrphans, but only while the ids match: with siteId "b" against
    // data of "a", the same count leads back to the sheet.
    state.orphans = 1;
    EXPECT_EQ(TaskListRows::click(Task::Orphans, state), Click::ShowOrphans);
    state.siteId = QStringLiteral("b");
    EXPECT_EQ(TaskListRows::click(Task::Orphans, state), Click::OrphanSheet);
    // The other rows act whatever their availability says.
    EXPECT_EQ(TaskListRows::click(Task::Seo, TaskListState {}), Click::ShowSeo);
    EXPECT_EQ(TaskListRows::click(Task::Reporting, TaskListState {}), Click::ReportSheet);
    EXPECT_EQ(TaskListRows::click(Task::Insecure, TaskListState {}), Click::ShowInsecure);
}

// Tools have row numbers of their own, starting at 0, and the title checked here is indented by
// four spaces where task titles have two. Number 3 is past the end and gives an empty title.
TEST(TaskListRows, ToolRows)
{
    EXPECT_EQ(TaskListRows::toolTitle(0), "    Plainify");
    EXPECT_EQ(TaskListRows::toolIconName(0), "plainify128");
    EXPECT_EQ(TaskListRows::toolIconName(2), "TL_icon_512");
    EXPECT_EQ(TaskListRows::toolAvailability(1), "Available without scanning");
    EXPECT_EQ(TaskListRows::toolTitle(3), "");
}
