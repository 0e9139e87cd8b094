/*
 * Checks three window decisions as tables of plain values: which result view is in front, which
 * commands that view enables given a selection and bad links, and which record the next-bad-link
 * search lands on. The view picked from pane and sub-tab has the type the command rules take as
 * their front view, so the first two tables cover two steps of one decision. Only the last test
 * needs records, which it makes through an InspectorScan and searches in a qbDataSource.
 */
#include "../../inspectors/InspectorScan.h"

#include "lists/qbDataSource.h"
#include "views/window/core/KstvFrontDataSource.h"
#include "views/window/core/KstvNextBadLink.h"
#include "views/window/core/KstvWindowActionRules.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using View = KstvFrontDataSource::View;
using Action = KstvWindowActionRules::Action;

// The pane decides before the sub-tab does: sub-tab 1 gives ByLink in the link pane, but None when
// there is no pane at all.
TEST(FrontDataSource, PaneAndSubTabPickTheView)
{
    struct Case {
        std::optional<MainPane> pane;
        int subTab;
        View expected;
    };
    const Case cases[] = {
        { MainPane::LinkResults, 1, View::ByLink },
        { MainPane::LinkResults, 2, View::ByPage },
        { MainPane::LinkResults, 3, View::ByStatus },
        { MainPane::LinkResults, 4, View::Flat },
        // An unknown sub-tab of the link pane has no view.
        { MainPane::LinkResults, 0, View::None },
        { MainPane::LinkResults, 5, View::None },
        // The sub-tab only counts in the link pane.
        { MainPane::Seo, 3, View::Seo },
        { MainPane::Sitemap, 1, View::Sitemap },
        { MainPane::Scanning, 3, View::None },
        { MainPane::Sites, 1, View::None },
        { MainPane::Spelling, 1, View::None },
        { std::nullopt, 1, View::None },
    };
    for (const Case& c : cases)
        EXPECT_EQ(KstvFrontDataSource::determine(c.pane, c.subTab), c.expected)
            << (c.pane ? int(*c.pane) : 0) << "/" << c.subTab;
}

// Copy and Inspect follow the selection in the link views and the SEO view. NextBadLink needs a
// link view and a bad link but no selection, and FindInResults needs only a link view.
TEST(WindowActionRules, EnabledForTheFrontViewSelectionAndBadLinks)
{
    struct Case {
        View front;
        bool selection;
        bool bad;
        std::set<Action> enabled;
    };
    const Case cases[] = {
        { View::ByLink, true, true, { Action::Copy, Action::Inspect, Action::NextBadLink, Action::FindInResults } },
        { View::Flat, false, true, { Action::NextBadLink, Action::FindInResults } },
        { View::ByStatus, true, false, { Action::Copy, Action::Inspect, Action::FindInResults } },
        { View::ByPage, false, false, { Action::FindInResults } },
        { View::Seo, true, true, { Action::Copy, Action::Inspect } },
        { View::Seo, false, true, {} },
        { View::Sitemap, true, true, {} },
        { View::None, true, true, {} },
    };
    for (const Case& c : cases) {
        // Asks about every listed action, also those absent from the case's set, so a command that
        // is wrongly enabled fails just as a missing one does.
        for (Action action : { Action::Copy, Action::Inspect, Action::NextBadLink, Action::FindInResults }) {
            EXPECT_EQ(
                KstvWindowActionRules::isEnabled(action, { c.front, c.selection, c.bad }), c.enabled.count(action) == 1)
                << int(c.front) << " action " << int(action);
        }
    }
}

// The Info command asks the links pane, the SEO pane and the spelling pane in turn; only the pane
// in front answers.
TEST(WindowActionRules, InfoActsOnThePaneInFront)
{
    using Targets = KstvWindowActionRules::InfoTargets;
    EXPECT_EQ(KstvWindowActionRules::infoTargets(MainPane::LinkResults), (Targets { true, false, false }));
    EXPECT_EQ(KstvWindowActionRules::infoTargets(MainPane::Seo), (Targets { false, true, false }));
    EXPECT_EQ(KstvWindowActionRules::infoTargets(MainPane::Spelling), (Targets { false, false, true }));
    EXPECT_EQ(KstvWindowActionRules::infoTargets(MainPane::Scanning), Targets {});
    EXPECT_EQ(KstvWindowActionRules::infoTargets(std::nullopt), Targets {});
}

// The next bad link follows discovery order from the selection, skips records the front view has
// no row for, and stops at the end instead of wrapping around.
TEST(NextBadLink, FromTheSelectionInDiscoveryOrder)
{
    InspectorScan scan;
    qbDataSource collection;
    QList<KstvUrl*> records;
    // Records 1, 3 and 5 are bad. The good ones at 0 and 6 let a search start before the first bad
    // link and after the last. The list keeps the pointers by index, so a result can be compared
    // by address.
    for (int i = 0; i < 7; ++i) {
        KstvUrl* record = scan.page(QStringLiteral("http://example.test/%1").arg(i));
        record->setIsInBadCollection(i == 1 || i == 3 || i == 5);
        collection.add(record);
        records.append(record);
    }
    const KstvUrl* hidden = records[3];
    auto shown = [hidden](const KstvUrl* record) { return record != hidden; };
    auto all = [](const KstvUrl*) { return true; };
    struct Case {
        int selected; // -1: nothing selected
        bool filtered;
        int expected; // -1: none, the window beeps
    };
    const Case cases[] = {
        { -1, false, 1 },
        { 0, false, 1 },
        { 1, false, 3 },
        { 2, false, 3 },
        { 1, true, 5 },
        { 4, false, 5 },
        { 5, false, -1 },
        { 6, false, -1 },
    };
    for (const Case& c : cases) {
        const KstvUrl* selected = c.selected < 0 ? nullptr : records[c.selected];
        // The two lambdas have different types, so both are wrapped in std::function to give the
        // conditional one common type. With record 3 hidden, the search from 1 passes over it and
        // returns 5.
        KstvUrl* next = KstvNextBadLink::fromSelection(
            collection, selected, c.filtered ? std::function(shown) : std::function(all));
        EXPECT_EQ(next, c.expected < 0 ? nullptr : records[c.expected])
            << c.selected << (c.filtered ? " filtered" : "");
    }
}

} // namespace
