#pragma once

#include <QString>
#include <QVariantMap>

/// The texts a site's row shows besides its name and starting URL.
namespace KstvSiteRowTexts {

/// The "Last checked" line of a row and its tooltip; both empty for a site never scanned.
struct LastChecked {
    QString text;
    QString toolTip;
};

/// The site's `dateStamp` in the user's locale (medium date, short time); "" without a date.
QString dateText(const QVariantMap& site);
LastChecked lastChecked(const QVariantMap& site);
/// The status column of the plain sites table: "Last checked", the date text and the status.
QString statusColumn(const QVariantMap& site);
/// The schedule line; "" for a site without a schedule.
QString scheduleLine(const QVariantMap& site);
/// What the name field shows: "error" for a site without a name.
QString nameText(const QVariantMap& site);

}
