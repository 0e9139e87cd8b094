/*
 * Reads the autosave folder into rows for display and formats their sizes and dates. `list` goes
 * through the folder, has `readFile` pull the site's name and id from a file, and asks the
 * caller's `siteDate` for the last scan, which `formatSiteDate` turns into text. Sizes stay
 * numbers in the row and are formatted separately by `formatFileSize`.
 */
#include "scandata/SavedDataListing.h"

#include "platform/Log.h"
#include "scandata/AutosaveFile.h"
#include "scandata/ScanDataSummary.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QTimeZone>

#include <unicode/udat.h>

#include <array>
#include <memory>

namespace SavedDataListing {

namespace {

    const QString siteNameKey = QStringLiteral("selectedSiteName");
    const QString siteIdKey = QStringLiteral("selectedSiteID");

    // Lets `unique_ptr` close the ICU formatter on each way out of `formatSiteDate`.
    struct DateFormatClose {
        void operator()(UDateFormat* format) const { udat_close(format); }
    };

}

std::optional<SavedDataRow> readFile(const QString& path)
{
    const Result<QVariantMap> strings = ScanDataSummary::readTopLevelStrings(path, { siteNameKey, siteIdKey });
    if (!strings) {
        // Just a read failure is logged; a file that can be read but is not scan data is passed
        // over quietly.
        if (strings.error().kind == ErrorKind::Io)
            Log::line(0, QStringLiteral("couldn't make data from path %1").arg(path));
        return std::nullopt;
    }
    if (!strings.value().contains(siteNameKey) || !strings.value().contains(siteIdKey))
        return std::nullopt;
    SavedDataRow row;
    row.selectedSiteName = strings.value().value(siteNameKey).toString();
    row.selectedSiteID = strings.value().value(siteIdKey).toString();
    row.fullPath = path;
    row.size = quint64(std::max<qint64>(QFileInfo(path).size(), 0));
    return row;
}

QList<SavedDataRow> list(const QString& folder, const std::function<QDateTime(const QString& siteId)>& siteDate)
{
    const QDir directory(folder);
    const QStringList entries
        = directory.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    QList<SavedDataRow> rows;
    // A missing folder and an empty one look the same here: both give no entries.
    if (entries.isEmpty()) {
        Log::line(0, QStringLiteral("no contents found at directory %1").arg(folder));
        return rows;
    }
    for (const QString& entry : entries) {
        // Exactly "plist": "PLIST" and "plist.bak" are someone else's.
        if (QFileInfo(entry).suffix() != AutosaveFile::extension)
            continue;
        // A file that yields nothing still gets a row, an empty one, so the list has as many rows
        // as there are "plist" entries. Such a row has no site id to ask a date for.
        SavedDataRow row = readFile(directory.filePath(entry)).value_or(SavedDataRow {});
        if (siteDate && row.hasFileData())
            row.dateStamp = formatSiteDate(siteDate(row.selectedSiteID));
        rows.append(std::move(row));
    }
    return rows;
}

QString formatFileSize(quint64 bytes)
{
    const double size = double(bytes);
    // The comparisons are strict and the unit is chosen before rounding, so 999,999 bytes shows as
    // "1000.0 kb", not "1.0 Mb".
    if (bytes > 1'000'000'000u)
        return QString::asprintf("%.1f Gb", size / 1e9);
    if (bytes > 1'000'000u)
        return QString::asprintf("%.1f Mb", size / 1e6);
    if (bytes > 1'000u)
        return QString::asprintf("%.1f kb", size / 1e3);
    return QStringLiteral("%1 bytes").arg(bytes);
}

QString formatSiteDate(const QDateTime& date)
{
    if (!date.isValid())
        return {};
    UErrorCode status = U_ZERO_ERROR;
    const QByteArray locale = QLocale::system().name().toLatin1();
    const QString zone = QString::fromLatin1(QTimeZone::systemTimeZoneId());
    // ICU takes the time style first and the date style second: short time, medium date.
    const std::unique_ptr<UDateFormat, DateFormatClose> format(udat_open(UDAT_SHORT, UDAT_MEDIUM, locale.constData(),
        reinterpret_cast<const UChar*>(zone.utf16()), int32_t(zone.size()), nullptr, 0, &status));
    // When ICU cannot make a formatter, Qt's short format stands in, so the date is still shown.
    if (U_FAILURE(status))
        return QLocale().toString(date.toLocalTime(), QLocale::ShortFormat);
    std::array<UChar, 128> buffer {};
    status = U_ZERO_ERROR;
    const int32_t length = udat_format(
        format.get(), UDate(date.toMSecsSinceEpoch()), buffer.data(), int32_t(buffer.size()), nullptr, &status);
    // Text longer than the buffer's 128 units is reported as a failure and gives an empty string,
    // never a cut date.
    if (U_FAILURE(status) || length <= 0)
        return {};
    return QString(reinterpret_cast<const QChar*>(buffer.data()), qsizetype(length));
}

}
