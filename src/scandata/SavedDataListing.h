#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

/// One row of the saved-data manager: an autosave file with its site and the site's last scan.
struct SavedDataRow {
    /// The site's last scan date as shown (`SavedDataListing::formatSiteDate`); "" when unknown.
    QString dateStamp;
    /// The rest comes from the file together, or not at all (a file that is not scan data).
    QString selectedSiteName;
    QString selectedSiteID;
    QString fullPath;
    std::optional<quint64> size;

    bool hasFileData() const { return !fullPath.isEmpty(); }
};

/// The saved-data manager's list of the autosave folder.
namespace SavedDataListing {

/// The file's site name, site id, path and size; none when it cannot be read or lacks either
/// name or id. Only the top of a binary file is read.
std::optional<SavedDataRow> readFile(const QString& path);

/// A row per entry of `folder` whose extension is exactly "plist", in name order; `siteDate`
/// answers a site id's last scan date (invalid when the site or its date is unknown).
QList<SavedDataRow> list(const QString& folder, const std::function<QDateTime(const QString& siteId)>& siteDate);

/// Decimal units: above 10^9 "%.1f Gb", above 10^6 "%.1f Mb", above 10^3 "%.1f kb", else
/// "<n> bytes" ("512 bytes", "1.5 kb", "1000.0 kb" for exactly 1,000,000).
QString formatFileSize(quint64 bytes);

/// The user's locale's medium date and short time ("Jan 31, 2024, 3:45 PM" in US English).
QString formatSiteDate(const QDateTime& date);

}
