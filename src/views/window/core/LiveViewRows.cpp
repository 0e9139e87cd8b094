/*
 * Turns the scan's record list into table rows and cell texts, and passes sort requests back to
 * that list. It keeps no state: the caller supplies the list and the on/off switch each time. Row
 * numbers count visible records only, in both the row count and the cell lookup.
 */
#include "views/window/core/LiveViewRows.h"

#include "lists/qbDataSource.h"
#include "model/KstvDataObject.h"
#include "model/UrlStrings.h"
#include "platform/Localiser.h"
#include "platform/Log.h"

QList<TableColumn> LiveViewRows::columns()
{
    return {
        { urlColumn, localised(QStringLiteral("URL")), 360 },
        { QStringLiteral("status"), localised(QStringLiteral("Status")), 160 },
        { QStringLiteral("onPageUrl"), localised(QStringLiteral("Appears on")), 300 },
        { QStringLiteral("redir"), localised(QStringLiteral("Redirected to")), 300 },
    };
}

std::int64_t LiveViewRows::rowCount(bool on, qbDataSource& records)
{
    if (!on) {
        // The level is tested first so that the message is not built when it would not be logged.
        if (Log::enabled(2))
            Log::line(2, QStringLiteral("liveView table making request but mainTabView says liveView is off"));
        return 0;
    }
    // The cells come from the visible records: counting hidden ones too would leave empty rows
    // at the end whenever a filter hides records.
    return records.getNumberVisible();
}

QString LiveViewRows::cellText(
    qbDataSource& records, std::int64_t row, const QString& identifier, const ModelSettings& display)
{
    const KstvDataObject* record = records.getnthVisibleItem(row);
    if (!record)
        return QString();
    const QString text = record->getFieldByName(identifier, display);
    return text.isNull() ? QString() : text;
}

bool LiveViewRows::sortByColumn(qbDataSource& records, const QString& key, bool ascending)
{
    if (key.isEmpty())
        return false;
    // Natural order is used only where the list names it for this key; any other answer becomes a
    // case-insensitive sort.
    const qbDataSource::SortOption option = records.sortOptionForKey(key) == qbDataSource::SortNatural
        ? qbDataSource::SortNatural
        : qbDataSource::SortCaseInsensitive;
    records.sortByColumnAscendingWithOptions(key, ascending, option);
    return true;
}

QUrl LiveViewRows::urlToVisit(const QString& text)
{
    if (text.isEmpty())
        return QUrl();
    // Strict parsing rejects text with a raw space, for example, which then gets its second chance
    // in encoded form. The scheme is required because relative text such as "page.html" also
    // parses as a valid URL.
    const QUrl plain(text, QUrl::StrictMode);
    if (plain.isValid() && !plain.scheme().isEmpty())
        return plain;
    const QUrl encoded(UrlStrings::encodedURLString(text), QUrl::StrictMode);
    return encoded.isValid() && !encoded.scheme().isEmpty() ? encoded : QUrl();
}
