/*
 * Converts between QDateTime and timestamp text, with one pattern shared by both directions so
 * that parse reads back what format wrote.
 */
#include "scandata/ScanTimestamp.h"

#include "platform/Dates.h"

#include <QLocale>

namespace ScanTimestamp {

namespace {

    const QString& fixedPattern()
    {
        static const QString pattern = QStringLiteral("MMM d, yyyy, h:mm:ss AP");
        return pattern;
    }

}

QString format(const QDateTime& date)
{
    if (!date.isValid())
        return {};
    // The pattern carries no zone, so the date is converted to local time first; milliseconds are
    // lost.
    return QLocale::c().toString(date.toLocalTime(), fixedPattern());
}

QDateTime parse(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    // The fixed form goes first, so the user's locale cannot reinterpret text that format wrote.
    QDateTime date = QLocale::c().toDateTime(trimmed, fixedPattern());
    if (date.isValid())
        return date;
    date = Dates::parseMediumDateTime(trimmed);
    if (date.isValid())
        return date;
    const QLocale locale;
    for (const QLocale::FormatType type : { QLocale::ShortFormat, QLocale::LongFormat }) {
        date = locale.toDateTime(trimmed, type);
        if (date.isValid())
            return date;
    }
    return {};
}

}
