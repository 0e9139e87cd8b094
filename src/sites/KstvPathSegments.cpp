/*
 * Turns the window's state into the path bar's segments in two steps: the state becomes a list of
 * numbers, and each number becomes a title, icon and action. Reading the live window is confined
 * to building the state, so the later steps work from that snapshot. Callers should use the same
 * snapshot for both steps, because the site and folder titles come from it.
 */
#include "sites/KstvPathSegments.h"

#include "platform/Defaults.h"
#include "platform/Localiser.h"
#include "sites/KstvConfigManager.h"
#include "sites/KstvSitesListModel.h"

namespace KstvPathSegments {

namespace {

    /// The segment of a page search's results (shown in the sitemap pane, segment 8).
    constexpr int pageSearchSegment = 17;

}

State windowState(KstvSitesListModel& list, std::optional<MainPane> tabInView, FinishAction finishAction)
{
    // Folder and site names stay empty when nothing is selected; the two flags tell that apart
    // from an empty stored name.
    State state;
    state.organiseIntoFolders = list.manager().defaults().boolean(QStringLiteral("organiseIntoFolders"));
    if (const KstvSiteFolder* folder = list.selectedFolder()) {
        state.folderSelected = true;
        state.folderName = folder->name;
    }
    if (const auto site = list.manager().currentSelectedWebsite()) {
        state.siteCurrent = true;
        state.siteName = site->value(QStringLiteral("name")).toString();
    }
    state.tabInView = tabInView;
    state.finishAction = finishAction;
    return state;
}

// The order is sites or folder, then site, then pane. With folder mode off, a current site and a
// page search in the sitemap pane, the result is 1, 2, 4, 17; any other finish action ends it with
// the sitemap's own number.
QList<int> numbers(const State& state)
{
    QList<int> list;
    if (state.organiseIntoFolders) {
        // In folder mode with no folder selected, neither 1 nor 7 is added, so the path may start
        // with the site or be empty.
        if (state.folderSelected)
            list.append(7);
    } else {
        list.append(1);
    }
    if (state.siteCurrent)
        list.append(2);

    if (!state.tabInView)
        return list;
    // The segments of the panes share the panes' numbers.
    const int pane = static_cast<int>(*state.tabInView);
    switch (*state.tabInView) {
    case MainPane::Settings:
    case MainPane::ResultsChoice:
    case MainPane::Scanning:
        list.append(pane);
        break;
    case MainPane::Sitemap:
        // A page search shows its results in the sitemap pane, under a segment of its own.
        list.append({ 4, state.finishAction == FinishAction::PageSearch ? pageSearchSegment : pane });
        break;
    case MainPane::LinkResults:
    case MainPane::Seo:
    case MainPane::Spelling:
    case MainPane::Orphans:
    case MainPane::InsecureContent:
        // Result panes come after segment 4, which leads back to the choice of results.
        list.append({ 4, pane });
        break;
    // These panes add no segment of their own; the path ends at the site or folder.
    case MainPane::Sites:
    case MainPane::Summary:
        break;
    }
    return list;
}

Segment segment(int number, const State& state)
{
    struct Fixed {
        int number;
        const char* title;
        const char* icon;
        bool templateIcon;
        const char* action;
    };
    // The titles are kept untranslated in this static table and localised at each lookup. Entries
    // 8 and 17 send the same action, since both lead to the sitemap pane.
    static const Fixed fixed[] = {
        { 1, "Sites", "tableicon", false, "showSites" },
        { 3, "Settings and options", "cogTemplate", true, "showSettings" },
        { 4, "Results selection", "filter", true, "showResultsChoice" },
        { 5, "Scanning", "binoculars", true, "showScanning" },
        { 6, "Links", "links", true, "showResultsLinks" },
        { 8, "Sitemap", "sitemap", true, "showResultsSitemap" },
        { 9, "SEO", "target", true, "showResultsSEO" },
        { 10, "Spelling and Grammar", "spelling", true, "showResultsSpelling" },
        { 15, "Orphaned pages", "", false, "showResultsOrphans" },
        { 16, "Insecure / mixed content", "padlock-open", true, "showResultsRogue" },
        { 17, "Page search", "search", true, "showResultsSitemap" },
    };
    // A number that matches nothing below comes back with only its number set, so it has no title
    // and no action.
    Segment result;
    result.number = number;
    // Segments 2 and 7 are handled apart from the table because their titles come from the state.
    if (number == 2) {
        result.title = state.siteName;
        result.action = "showSites";
        return result;
    }
    if (number == 7) {
        result.title = KstvSitesListModel::folderDisplayName(state.folderName);
        result.iconName = QStringLiteral("folderImage");
        result.action = "showSites";
        return result;
    }
    for (const Fixed& entry : fixed) {
        if (entry.number != number)
            continue;
        result.title = localised(QString::fromLatin1(entry.title));
        result.iconName = QString::fromLatin1(entry.icon);
        result.templateIcon = entry.templateIcon;
        result.action = entry.action;
    }
    return result;
}

QList<Segment> segments(const State& state)
{
    QList<Segment> list;
    for (int number : numbers(state))
        list.append(segment(number, state));
    return list;
}

}
