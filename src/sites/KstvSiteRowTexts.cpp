/*
 * Builds the display strings of a site row from its settings dictionary, which it only reads.
 * dateText supplies the date to both lastChecked and statusColumn, so a missing or unreadable date
 * reaches them as an empty string.
 */
#include "sites/KstvSiteRowTexts.h"

#include "platform/Localiser.h"
#include "sites/KstvConfigManager.h"

#include <QDateTime>
#include <QLocale>

namespace KstvSiteRowTexts {

QString dateText(const QVariantMap& site)
{
    const QVariant stamp = site.value(QStringLiteral("dateStamp"));
    // The stamp may be a real date-time or ISO 8601 text; text that does not parse ends as "".
    const QDateTime date = stamp.typeId() == QMetaType::QDateTime
        ? stamp.toDateTime()
        : QDateTime::fromString(stamp.toString(), Qt::ISODate);
    if (!date.isValid())
        return {};
    const QDateTime local = date.toLocalTime();
    const QLocale locale;
    return QStringLiteral("%1, %2").arg(locale.toString(local.date(), QStringLiteral("MMM d, yyyy")),
        locale.toString(local.time(), QLocale::ShortFormat));
}

LastChecked lastChecked(const QVariantMap& site)
{
    const QString date = dateText(site);
    const QString status = site.value(QStringLiteral("status")).toString();
    const QString label = localised(QStringLiteral("Last checked"));
    LastChecked line;
    // A status without a date still gets a tooltip, while the visible line needs the date.
    if (!date.isEmpty() || !status.isEmpty())
        line.toolTip = QStringLiteral("%1 %2, %3").arg(label, date, status);
    if (!date.isEmpty())
        line.text = QStringLiteral("%1 %2").arg(label, date);
    return line;
}

QString statusColumn(const QVariantMap& site)
{
    return QStringLiteral("%1 %2, %3")
        .arg(
            localised(QStringLiteral("Last checked")), dateText(site), site.value(QStringLiteral("status")).toString());
}

QString scheduleLine(const QVariantMap& site) { return KstvConfigManager::getScheduleForFile(site); }

QString nameText(const QVariantMap& site)
{
    // Only a missing key gives "error"; a name stored as empty text is valid and shows empty.
    const QVariant name = site.value(QStringLiteral("name"));
    return name.isValid() ? name.toString() : QStringLiteral("error");
}

}
