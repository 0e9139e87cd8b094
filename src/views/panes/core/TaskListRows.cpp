/*
 * Turns a row number and a `TaskListState` into the texts and lamps of the two tables, and a
 * `Task` into the action its click stands for. A task's row number doubles as its `Task` value, so
 * the text arrays, the enum and `taskCount` have to agree in order and length. Texts, lamps and
 * clicks are decided in separate switches over the same state, so a changed condition may have to
 * be made in more than one of them. Nothing is kept between calls.
 */
#include "views/panes/core/TaskListRows.h"

#include "platform/Localiser.h"

namespace {

QString available() { return localised(QStringLiteral("Available")); }

QString rescan() { return localised(QStringLiteral("Requires re-scan. Scan now")); }

/// "Available (12 pages)": the count of what a result holds with the word naming it.
QString availableCount(std::int64_t count, const QString& word)
{
    // The count and its word have markers of their own, so a translation can reorder them. The
    // word is localised here, so callers pass it untranslated.
    return localised(QStringLiteral("%1 (%2 %3)")).arg(available()).arg(count).arg(localised(word));
}

// Guards both the array look-ups and the casts to `Task`: rows 0 to 8 pass, -1 and 9 do not.
bool inRange(int row) { return row >= 0 && row < TaskListRows::taskCount; }

}

QString TaskListRows::title(int row, const TaskListState& state)
{
    // The titles begin with two spaces, which keep them clear of the table's edge.
    static const char* const titles[taskCount] = { "  Links", "  Sitemap", "  SEO", "  Spelling & Grammar",
        "  Perform actions", "  Search pages", "  Orphaned pages", "  Insecure content", "  Reporting" };
    if (!inRange(row))
        return {};
    // A page search borrows the Sitemap row instead of having its own, so the title here and the
    // details below both change with `pageSearch`.
    if (Task(row) == Task::Sitemap && state.pageSearch)
        return localised(QStringLiteral("  Page search"));
    return localised(QString::fromLatin1(titles[row]));
}

QString TaskListRows::details(int row, const TaskListState& state)
{
    static const char* const details[taskCount] = {
        "Check for broken links, search or browse by page or by link",
        "View your pages, generate an XML sitemap, html sitemap or graphic visualisation",
        "Check SEO Parameters (title, description, headings, link and word count. Keyword analysis)",
        "Check Spelling and grammar of page content",
        "Take the action(s) set up under Schedule in Settings",
        "Search the site and list pages containing (or not containing) particular text",
        "Compare pages on server (ftp or ftps) with those discovered during a scan and report possible orphans "
        "(static sites only)",
        "Links to insecure (http) internal pages, and pages which use insecure resources",
        "Generate branded reports, summary or full",
    };
    if (!inRange(row))
        return {};
    // Both texts go into a single `arg` call, so a search term that itself contains %1 or %2 is
    // inserted as typed.
    if (Task(row) == Task::Sitemap && state.pageSearch) {
        // "Search results for " ends with a space and the format adds one: two stand before the
        // quote.
        return localised(QStringLiteral("%1 '%2'"))
            .arg(localised(QStringLiteral("Search results for ")), state.searchTerm);
    }
    return localised(QString::fromLatin1(details[row]));
}

QString TaskListRows::availability(int row, const TaskListState& state)
{
    if (!inRange(row))
        return {};
    // The cases name each `Task` and there is no default, so a compiler that warns about unhandled
    // enumerators can point here when a task is added.
    switch (Task(row)) {
    case Task::Links:
        if (!state.linksData())
            return localised(QStringLiteral("No data available"));
        // The page count comes from `seoPages`: 250 links, 12 SEO pages and 3 bad links read
        // "Available (250 links on 12 pages, 3 bad)" before translation.
        return localised(QStringLiteral("%1 (%2 links on %3 pages, %4 bad)"))
            .arg(available())
            .arg(state.links)
            .arg(state.seoPages)
            .arg(state.badLinks);
    case Task::Sitemap:
        // The dereference relies on `sitemapData()`, which takes a missing count as 0 and so is
        // false without one.
        if (state.sitemapData())
            return availableCount(*state.sitemapPages, QStringLiteral("pages"));
        // Without links for the current site the row asks for a scan. With them, a count of 0
        // gives the "no data" text and an unknown count an empty cell.
        if (!state.linksData())
            return rescan();
        // Without a count the row claims neither pages nor their absence.
        return state.sitemapPages ? localised(QStringLiteral("Scanned but no data to report")) : QString();
    case Task::Seo:
        if (state.seoData())
            return availableCount(state.seoPages, QStringLiteral("pages"));
        return state.linksData() ? localised(QStringLiteral("Scanned but no pages to report")) : rescan();
    case Task::Spelling:
        // The setting is tested first, so results still in memory are not offered once both checks
        // are off. `lamp` combines the same two conditions.
        if (!state.checkOn())
            return localised(QStringLiteral("Switched off in Settings / Options"));
        return state.spellingData() ? available() : localised(QStringLiteral("Scanned but no problems to report"));
    case Task::Actions:
        return state.actionsSet ? available() : localised(QStringLiteral("No actions set under Schedule in Settings"));
    case Task::SearchPages:
        return localised(QStringLiteral("Requires re-scan. Search now"));
    case Task::Orphans:
        if (!state.linksData())
            return rescan();
        // A count of 0 can also mean that no check was run, so the text below names what the check
        // needs and does not claim that nothing was found.
        if (state.orphans > 0)
            return available();
        return localised(QStringLiteral("Website data available but scan of local copy or remote directory required"));
    case Task::Insecure:
        // A non-empty list wins whatever the scan type; `httpsScan` only chooses the wording when
        // there is nothing to list.
        if (state.insecureEntries)
            return available();
        return state.httpsScan ? localised(QStringLiteral("Nothing found"))
                               : localised(QStringLiteral("Not applicable to http site"));
    case Task::Reporting:
        return available();
    }
    return {};
}

TaskListRows::Lamp TaskListRows::lamp(int row, const TaskListState& state)
{
    if (!inRange(row))
        return Lamp::None;
    bool lit = false;
    switch (Task(row)) {
    case Task::Links:
        lit = state.linksData();
        break;
    case Task::Sitemap:
        lit = state.sitemapData();
        break;
    case Task::Seo:
        lit = state.seoData();
        break;
    case Task::Spelling:
        lit = state.checkOn() && state.spellingData();
        break;
    case Task::Actions:
        // This asks for more than the text does: with actions set but no links for the current
        // site, `availability` says "Available" while the lamp stays off.
        lit = state.actionsSet && state.linksData();
        break;
    case Task::SearchPages:
        lit = false;
        break;
    case Task::Orphans:
        // The same condition makes `click` choose `ShowOrphans`, so a lit lamp means that the
        // click opens the list and not the sheet. Change the two together.
        lit = state.linksData() && state.orphans > 0;
        break;
    case Task::Insecure:
        lit = state.insecureEntries;
        break;
    case Task::Reporting:
        lit = true;
        break;
    }
    return lit ? Lamp::Available : Lamp::None;
}

QString TaskListRows::lampImageName(Lamp lamp)
{
    return lamp == Lamp::Available ? QStringLiteral("NSStatusAvailable") : QStringLiteral("NSStatusNone");
}

TaskListRows::Click TaskListRows::click(Task task, const TaskListState& state)
{
    switch (task) {
    case Task::Links:
        return Click::ShowLinks;
    case Task::Sitemap:
        return Click::ShowSitemap;
    case Task::Seo:
        return Click::ShowSeo;
    case Task::Spelling:
        return Click::ShowSpelling;
    case Task::Actions:
        return Click::TakeActions;
    case Task::SearchPages:
        return Click::PageSearchSheet;
    case Task::Orphans:
        // Only this row looks at the data: without orphans to show, the check is offered.
        return state.linksData() && state.orphans > 0 ? Click::ShowOrphans : Click::OrphanSheet;
    case Task::Insecure:
        return Click::ShowInsecure;
    case Task::Reporting:
        return Click::ReportSheet;
    }
    // Reached only with a value outside the enum, as each enumerator returns above.
    return Click::ShowLinks;
}

QString TaskListRows::toolTitle(int row)
{
    static const char* const titles[toolCount] = { "    Plainify", "    Page analysis", "    Monitoring" };
    // The range is tested against `toolCount` here because `inRange` counts task rows and would
    // let 3 to 8 through.
    return row >= 0 && row < toolCount ? QString::fromLatin1(titles[row]) : QString();
}

QString TaskListRows::toolDetails(int row)
{
    static const char* const details[toolCount] = {
        "View the webiste through a robot's eyes, or text-only, with metadata and other info separated out",
        "Test the load speed of each element of a page. Find slow-loading elements and other problems",
        "Set up monitoring of any urls with parameters",
    };
    return row >= 0 && row < toolCount ? QString::fromLatin1(details[row]) : QString();
}

QString TaskListRows::toolAvailability(int row)
{
    return row >= 0 && row < toolCount ? QStringLiteral("Available without scanning") : QString();
}

QString TaskListRows::toolIconName(int row)
{
    // Row 0 has an image of its own and rows 1 and 2 share another; negative rows fail the `row >
    // 0` test and get the empty name.
    if (row == 0)
        return QStringLiteral("plainify128");
    return row > 0 && row < toolCount ? QStringLiteral("TL_icon_512") : QString();
}
