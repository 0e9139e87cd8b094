#pragma once

#include "model/ModelSettings.h"

#include <QString>

class KstvLinkInstance;
class KstvUrl;

/// The user defaults the link views read, taken once per fill or filter rather than per cell.
struct LinkViewOptions {
    /// "displayPageTitle" is 1: the page column shows page titles instead of URLs.
    bool pageTitles = false;
    /// "displayLabels": rows are coloured by status.
    bool labels = true;
    /// "byStatusWhichStatus": which status of a target groups the by-status view.
    int statusGrouping = 0;
    /// How the records answer: the status shown, whether blacklisted links are flagged.
    ModelSettings model;
};

/// Cell texts of the link views, by column identifier. Crawled texts are returned as they are;
/// the views show them as plain text.
namespace LinkCells {

/// A link occurrence's cell as the flat view and the bad-links CSV show it.
QString occurrenceText(const KstvLinkInstance& occurrence, const QString& identifier, const LinkViewOptions& options);

/// "YES" or "NO".
QString yesNo(bool on);

/// The localised "Internal" or "External" of a record's scope.
QString scopeText(const KstvUrl& record);

/// The number of redirect hops as text; "" for none.
QString redirectCountText(int count);

}
