#include "platform/Scheduler.h"

#include <gtest/gtest.h>

// The calendar of a timer: the weekday (0 and 7 both Sunday), the day of the month, or daily.
TEST(Scheduler, OnCalendarValues)
{
    const struct {
        CalendarInterval when;
        const char* expected;
    } cases[] = {
        { { 30, 7, 3, std::nullopt }, "Wed *-*-* 07:30:00" },
        { { 0, 0, 0, std::nullopt }, "Sun *-*-* 00:00:00" },
        { { 59, 23, 7, std::nullopt }, "Sun *-*-* 23:59:00" },
        { { 5, 9, 6, std::nullopt }, "Sat *-*-* 09:05:00" },
        { { 30, 7, std::nullopt, 15 }, "*-*-15 07:30:00" },
        { { 0, 12, std::nullopt, 1 }, "*-*-01 12:00:00" },
        { { 45, 18, std::nullopt, std::nullopt }, "*-*-* 18:45:00" },
    };
    for (const auto& [when, expected] : cases)
        EXPECT_EQ(Scheduler::onCalendar(when), QString::fromLatin1(expected));
}

// The timer is persistent and started with the user's timers; the service runs the command with
// every piece quoted, so a space, quote, "%" or "$" in a path reaches the program as written.
TEST(Scheduler, UnitTexts)
{
    TimerJob job;
    job.name = QStringLiteral("tarvelin-scan-20240131-154502");
    job.description = QStringLiteral("Tarvelin scheduled scan 100% \"odd\"");
    job.command = QStringList { QStringLiteral("/opt/Tarvelin 7/bin/tarvelin"),
        QStringLiteral("/home/a \"b\"/50%/$HOME\\x/Tarvelin5Scan20240131-154502.zurorararo") };
    job.when = { 30, 7, 3, std::nullopt };

    const QString timer = Scheduler::timerText(job);
    EXPECT_TRUE(timer.contains(QLatin1String("\n[Timer]\nOnCalendar=Wed *-*-* 07:30:00\nPersistent=true\n")))
        << timer.toStdString();
    EXPECT_TRUE(timer.contains(QLatin1String("\n[Install]\nWantedBy=timers.target\n")));
    EXPECT_TRUE(timer.contains(QLatin1String("Description=Tarvelin scheduled scan 100%% \"odd\"\n")));

    const Result<QString> service = Scheduler::serviceText(job);
    ASSERT_TRUE(service.ok()) << service.error().message.toStdString();
    const QString execLine = service.value().section(QLatin1String("ExecStart="), 1).section(QLatin1Char('\n'), 0, 0);
    EXPECT_TRUE(execLine.endsWith(
        QLatin1String("\"/opt/Tarvelin 7/bin/tarvelin\" "
                      "\"/home/a \\\"b\\\"/50%%/$$HOME\\\\x/Tarvelin5Scan20240131-154502.zurorararo\"")))
        << execLine.toStdString();
    EXPECT_TRUE(service.value().contains(QLatin1String("\nType=oneshot\n")));

    // A line break would start a directive of its own; a relative program is no command.
    for (const QStringList& command :
        { QStringList { QStringLiteral("/bin/tarvelin"), QStringLiteral("/a\nExecStart=/bin/sh") },
            QStringList { QStringLiteral("tarvelin"), QStringLiteral("/a") }, QStringList {} }) {
        TimerJob bad = job;
        bad.command = command;
        EXPECT_FALSE(Scheduler::serviceText(bad).ok()) << command.join(QLatin1Char('|')).toStdString();
    }
}

// Job names become file names in the unit folder, so only plain names are taken.
TEST(Scheduler, JobNames)
{
    for (const char* name : { "tarvelin-scan-20240131-154502", "tarvelin-scan-_2f_2e" })
        EXPECT_TRUE(Scheduler::isJobName(QString::fromLatin1(name))) << name;
    for (const char* name : { "", "../x", "a/b", "a.timer", "a b", "a\nb" })
        EXPECT_FALSE(Scheduler::isJobName(QString::fromLatin1(name))) << name;
    TimerJob job;
    job.name = QStringLiteral("../../escape");
    job.command = QStringList { QStringLiteral("/bin/true") };
    EXPECT_EQ(Scheduler::load(job).error().kind, ErrorKind::InvalidInput);
    EXPECT_EQ(Scheduler::unload(job.name).error().kind, ErrorKind::InvalidInput);
}
