/*
 * Makes the cell texts of one schedule record. The site column is read from the settings copy on
 * disk at each call, while the other columns come from the interval held in the record.
 */
#include "automation/ScheduleToolRow.h"

#include "automation/ScheduleRequest.h"
#include "platform/Localiser.h"
#include "platform/PropertyList.h"

#include <QFileInfo>

namespace {

QString siteText(const ScheduleAgent& agent)
{
    const QString notFound = localised(QStringLiteral("Site settings not found"));
    const QString path = agent.settingsCopyPath();
    // A missing path, a missing file, an unreadable one and one without a starting URL all show
    // the same text.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return notFound;
    const Result<QVariant> read = PropertyList::readFile(path);
    if (!read.ok() || read.value().metaType().id() != QMetaType::QVariantMap)
        return notFound;
    const QVariantMap site = read.value().toMap();
    if (!site.contains(QStringLiteral("startingUrl")))
        return notFound;
    return site.value(QStringLiteral("startingUrl")).toString();
}

} // namespace

QString ScheduleToolRow::cellText(const ScheduleAgent& agent, const QString& columnIdentifier)
{
    if (columnIdentifier == QLatin1String("Site"))
        return siteText(agent);
    // The site column is answered before this test, so a record without an interval still shows
    // its site.
    if (!agent.interval)
        return {};
    const CalendarInterval& when = *agent.interval;
    // Five past nine shows as "9:5".
    if (columnIdentifier == QLatin1String("Time"))
        return QStringLiteral("%1:%2").arg(when.hour).arg(when.minute);
    if (columnIdentifier == QLatin1String("DayofMonth"))
        return when.day ? QString::number(*when.day) : QString();
    if (columnIdentifier == QLatin1String("DayofWeek")) {
        // The name is the stored English key; it is translated only for display, and an empty one
        // is not looked up.
        const QString name = when.weekday ? ScheduleRequest::weekdayName(*when.weekday) : QString();
        return name.isEmpty() ? QString() : localised(name);
    }
    return {};
}
