/*
 * Converts a scheduled scan to and from the property list form that launchd reads. forSite builds
 * an agent from a site id, toPropertyList writes it as a dictionary, and fromPropertyList reads
 * one back, after which settingsCopyPath and siteId recover what forSite put in. The label prefix
 * and the order of the arguments are what both directions rely on.
 */
#include "automation/ScheduleAgent.h"

#include "automation/ScheduleRequest.h"

namespace {

const QString labelKey = QStringLiteral("Label");
const QString argumentsKey = QStringLiteral("ProgramArguments");
const QString intervalKey = QStringLiteral("StartCalendarInterval");

std::optional<int> integerIn(const QVariantMap& dictionary, const QString& key)
{
    // A missing key must stay distinct from zero, since launchd takes weekday 0 as Sunday.
    if (!dictionary.contains(key))
        return std::nullopt;
    const QVariant value = dictionary.value(key);
    if (value.metaType().id() == QMetaType::QString)
        return int(ScheduleRequest::leadingInteger(value.toString()));
    return value.toInt();
}

} // namespace

ScheduleAgent ScheduleAgent::forSite(
    const QString& siteId, const QString& program, const QString& settingsCopyPath, const CalendarInterval& when)
{
    // The settings copy has to stay second, because settingsCopyPath reads it from index 1.
    return { labelPrefix + siteId, { program, settingsCopyPath }, when };
}

QVariantMap ScheduleAgent::toPropertyList() const
{
    QVariantMap dictionary;
    dictionary.insert(labelKey, label);
    QVariantList arguments;
    for (const QString& argument : programArguments)
        arguments.append(argument);
    dictionary.insert(argumentsKey, arguments);
    if (interval) {
        QVariantMap when;
        when.insert(QStringLiteral("Minute"), qint64(interval->minute));
        when.insert(QStringLiteral("Hour"), qint64(interval->hour));
        // Weekday and day are written just when set; launchd takes a missing one to mean any day.
        if (interval->weekday)
            when.insert(QStringLiteral("Weekday"), qint64(*interval->weekday));
        if (interval->day)
            when.insert(QStringLiteral("Day"), qint64(*interval->day));
        dictionary.insert(intervalKey, when);
    }
    return dictionary;
}

std::optional<ScheduleAgent> ScheduleAgent::fromPropertyList(const QVariantMap& dictionary)
{
    // The label is the one entry that is required: without a string there, no agent is returned.
    const QVariant label = dictionary.value(labelKey);
    if (label.metaType().id() != QMetaType::QString)
        return std::nullopt;
    ScheduleAgent agent;
    agent.label = label.toString();
    for (const QVariant& argument : dictionary.value(argumentsKey).toList())
        agent.programArguments.append(argument.toString());
    const QVariant interval = dictionary.value(intervalKey);
    // Anything but a single dictionary, such as a list of them, leaves the agent without an
    // interval.
    if (interval.metaType().id() == QMetaType::QVariantMap) {
        const QVariantMap when = interval.toMap();
        CalendarInterval read;
        // A missing minute or hour reads as 0, so a dictionary with just "Hour" 9 means 9:00.
        read.minute = integerIn(when, QStringLiteral("Minute")).value_or(0);
        read.hour = integerIn(when, QStringLiteral("Hour")).value_or(0);
        read.weekday = integerIn(when, QStringLiteral("Weekday"));
        read.day = integerIn(when, QStringLiteral("Day"));
        agent.interval = read;
    }
    return agent;
}

QString ScheduleAgent::settingsCopyPath() const
{
    return programArguments.size() >= 2 ? programArguments.at(1) : QString();
}

// A label without the prefix is returned whole.
QString ScheduleAgent::siteId() const { return label.startsWith(labelPrefix) ? label.mid(labelPrefix.size()) : label; }
