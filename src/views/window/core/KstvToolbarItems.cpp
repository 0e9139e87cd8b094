/*
 * Resolves toolbar identifiers against one fixed table of items. Arrangements are plain lists of
 * identifiers, and an exact lookup turns an identifier into its item when one is needed.
 * Separators have no table entry and are recognised by their own two identifiers. Enabling depends
 * on the identifier and the run flags passed in, so nothing here remembers the state of a scan.
 * The label functions work on an item that has already been looked up.
 */
#include "views/window/core/KstvToolbarItems.h"

#include "platform/Localiser.h"

#include <array>

namespace {

using Command = KstvToolbarItems::Command;
using Item = KstvToolbarItems::Item;

const std::array<Item, 12>& items()
{
    // The array length must match the number of entries. With fewer than 12, the remainder would
    // be default items with an empty identifier, and looking up an empty string would then find
    // one of them as a Print command. The table is built on the first call and shared afterwards.
    static const std::array<Item, 12> all { {
        { QStringLiteral("myPrintItemIdentifier"), Command::Print, QStringLiteral("Print"), QStringLiteral("Print"),
            false, {} },
        { QStringLiteral("prefsItemIdentifier"), Command::Preferences, QStringLiteral("Preferences"),
            QStringLiteral("Preferences"), true, {} },
        { QStringLiteral("addItemIdentifier"), Command::AddSite, QStringLiteral("Add site"),
            QStringLiteral("Add website"), false, {} },
        { QStringLiteral("badLinksItemIdentifier"), Command::BadLinksOnly, QStringLiteral("Bad links only"),
            QStringLiteral("Bad links only"), true, {} },
        { QStringLiteral("exportCSVItemIdentifier"), Command::ExportCsv, QStringLiteral("Export CSV"),
            QStringLiteral("Export CSV"), true, {} },
        { QStringLiteral("exportHTMLItemIdentifier"), Command::ExportHtml, QStringLiteral("Export HTML"),
            QStringLiteral("Export HTML"), true, {} },
        { QStringLiteral("exportXMLItemIdentifier"), Command::ExportXmlSitemap, QStringLiteral("Export XML sitemap"),
            QStringLiteral("Export XML sitemap"), true, {} },
        { QStringLiteral("inspectSelectedItemIdentifier"), Command::Inspect, QStringLiteral("Inspect"),
            QStringLiteral("Inspect Selected"), false, {} },
        { QStringLiteral("customizeToolbarItemIdentifier"), Command::Customise, QStringLiteral("Customise"),
            QStringLiteral("Customise"), false, {} },
        { QStringLiteral("helpToolbarItemIdentifier"), Command::Help, QStringLiteral("Help"), QStringLiteral("Help"),
            false, {} },
        { QStringLiteral("refreshItemIdentifier"), Command::RecheckBadLinks, QStringLiteral("Re-check bad links"), {},
            true, QStringLiteral("refresh") },
        { QStringLiteral("inspectBadItemIdentifier"), Command::InspectBadLinks, QStringLiteral("Inspect bad links"), {},
            true, QStringLiteral("inspectBad") },
    } };
    return all;
}

QStringList identifiers(std::initializer_list<const char*> names)
{
    QStringList list;
    for (const char* name : names) {
        const QString text = QString::fromLatin1(name);
        // Two short names stand for the platform's separator identifiers: "space" becomes
        // NSToolbarSpaceItem, while "helpToolbarItemIdentifier" passes through unchanged.
        if (text == QLatin1String("space"))
            list.append(KstvToolbarItems::spaceIdentifier);
        else if (text == QLatin1String("flexible"))
            list.append(KstvToolbarItems::flexibleSpaceIdentifier);
        else
            list.append(text);
    }
    return list;
}

}

std::optional<Item> KstvToolbarItems::item(const QString& identifier)
{
    // The match is exact and case-sensitive, and the caller receives a copy of the entry.
    for (const Item& item : items()) {
        if (item.identifier == identifier)
            return item;
    }
    return std::nullopt;
}

bool KstvToolbarItems::isSeparator(const QString& identifier)
{
    return identifier == spaceIdentifier || identifier == flexibleSpaceIdentifier;
}

QStringList KstvToolbarItems::allowedIdentifiers(const QString& toolbarIdentifier)
{
    if (toolbarIdentifier == mainToolbarIdentifier) {
        return identifiers(
            { "myPrintItemIdentifier", "badLinksItemIdentifier", "addItemIdentifier", "inspectSelectedItemIdentifier",
                "exportCSVItemIdentifier", "exportHTMLItemIdentifier", "exportXMLItemIdentifier", "space", "flexible",
                "prefsItemIdentifier", "customizeToolbarItemIdentifier", "helpToolbarItemIdentifier" });
    }
    // Every identifier other than the main toolbar's lands here, even an empty one. This list has
    // no item for adding a site, exporting an XML sitemap or customising.
    return identifiers(
        { "myPrintItemIdentifier", "badLinksItemIdentifier", "inspectSelectedItemIdentifier", "prefsItemIdentifier",
            "exportCSVItemIdentifier", "exportHTMLItemIdentifier", "space", "flexible", "helpToolbarItemIdentifier" });
}

// Each default also appears in the allowed list of the same toolbar; keep the two in step when
// changing either.
QStringList KstvToolbarItems::defaultIdentifiers(const QString& toolbarIdentifier)
{
    if (toolbarIdentifier == mainToolbarIdentifier) {
        return identifiers({ "addItemIdentifier", "inspectSelectedItemIdentifier", "space", "myPrintItemIdentifier",
            "exportCSVItemIdentifier", "flexible", "prefsItemIdentifier", "customizeToolbarItemIdentifier",
            "helpToolbarItemIdentifier" });
    }
    return identifiers({ "inspectSelectedItemIdentifier", "badLinksItemIdentifier", "space", "myPrintItemIdentifier",
        "exportCSVItemIdentifier", "flexible", "prefsItemIdentifier", "helpToolbarItemIdentifier" });
}

QStringList KstvToolbarItems::usableArrangement(const QStringList& saved)
{
    QStringList usable;
    for (const QString& identifier : saved) {
        // Separators need their own test because item() finds nothing for them. A saved list of
        // space, an unknown name and print becomes space and print, with order and repeats kept.
        // The toolbar's allowed list is not consulted.
        if (isSeparator(identifier) || item(identifier))
            usable.append(identifier);
    }
    return usable;
}

bool KstvToolbarItems::isEnabled(const QString& identifier, RunFlags flags)
{
    // Rechecking needs a scan that has stopped: paused, stopped or finished.
    if (identifier == QLatin1String("refreshItemIdentifier"))
        return flags.stopPressed || flags.crawlFinished;
    // The export items write the view in front: with none that can be written they would only beep.
    if (identifier == QLatin1String("exportCSVItemIdentifier")
        || identifier == QLatin1String("exportHTMLItemIdentifier"))
        return flags.frontViewExports;
    // An identifier without a rule above counts as enabled, including one the table does not know.
    return true;
}

QString KstvToolbarItems::shownLabel(const Item& item)
{
    return item.localisedLabel ? localised(item.label, Localiser::kestrovanTable) : item.label;
}

QString KstvToolbarItems::shownPaletteLabel(const Item& item)
{
    // Returning early keeps an empty label from being used as a localisation key.
    if (item.paletteLabel.isEmpty())
        return {};
    return item.localisedLabel ? localised(item.paletteLabel, Localiser::kestrovanTable) : item.paletteLabel;
}
