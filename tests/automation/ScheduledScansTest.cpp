#include "automation/ScheduledScans.h"
#include "automation/ScheduleRequest.h"
#include "platform/AppPaths.h"
#include "platform/PropertyList.h"
#include "platform/Scheduler.h"
#include "sites/KstvConfigManager.h"

#include "../support/TestSupport.h"
#include "FakeSystemctl.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

const QString siteId = QStringLiteral("20240131-154502");
const QString program = QStringLiteral("/opt/Tarvelin 7/bin/tarvelin");
const QString ftpSecret = QStringLiteral("Ftp-secret-1");

QVariantMap scheduledSite(
    int kind, const QString& hours, const QString& minutes, const QString& weekday = {}, const QString& day = {})
{
    return QVariantMap {
        { QStringLiteral("id"), siteId },
        { QStringLiteral("name"), QStringLiteral("Shop") },
        { QStringLiteral("startingUrl"), QStringLiteral("https://shop.example/") },
        { QStringLiteral("ftppassword"), ftpSecret },
        { QStringLiteral("authenticationpasswordfieldname"), QStringLiteral("pw") },
        { QStringLiteral("scheduleCalendarIntervalMatrix"), qint64(kind) },
        { QStringLiteral("scheduleCalendarIntervalHours"), hours },
        { QStringLiteral("scheduleCalendarIntervalMinutes"), minutes },
        { QStringLiteral("scheduleCalendarIntervalWeekday"), weekday.isEmpty() ? QStringLiteral("Monday") : weekday },
        { QStringLiteral("scheduleCalendarIntervalDay"), day },
    };
}

QVariantMap readDictionary(const QString& path)
{
    const Result<QVariant> read = PropertyList::readFile(path);
    return read.ok() ? read.value().toMap() : QVariantMap();
}

QString readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

const QString timerName = QStringLiteral("tarvelin-scan-20240131-154502.timer");
const QString enableCall = QStringLiteral("[--user][enable][--now][tarvelin-scan-20240131-154502.timer]");
const QString disableCall = QStringLiteral("[--user][disable][--now][tarvelin-scan-20240131-154502.timer]");
const QString reloadCall = QStringLiteral("[--user][daemon-reload]");

class ScheduledScansTest : public testing::Test {
protected:
    QString recordPath() const { return m_scans.store().pathFor(siteId); }
    QString timerPath() const { return Scheduler::unitFolder() + u'/' + timerName; }
    QString servicePath() const
    {
        return Scheduler::unitFolder() + QStringLiteral("/tarvelin-scan-20240131-154502.service");
    }

    TestSupport::IsolatedHome m_home;
    FakeSystemctl m_systemctl;
    ScheduledScans m_scans { ScheduleAgentStore(), program };
};

} // namespace

// Weekly on Wednesday at 7:30 gives the record and the timer; monthly on the 15th replaces them,
// stopping the old timer before starting the new; none stops and removes the timer and the record
// and keeps the settings copy.
TEST_F(ScheduledScansTest, WeeklyThenMonthlyThenNone)
{
    const Result<QString> weekly
        = m_scans.confirm(scheduledSite(1, QStringLiteral("7"), QStringLiteral("30"), QStringLiteral("Wednesday")));
    ASSERT_TRUE(weekly.ok()) << weekly.error().message.toStdString();
    const QString copy = weekly.value();
    EXPECT_EQ(copy, AppPaths::dataFolder() + QStringLiteral("/Tarvelin5Scan20240131-154502.zurorararo"));
    // The site manager takes this copy for the schedule's own and scans it unattended.
    EXPECT_TRUE(KstvConfigManager::isScheduleCopy(copy, siteId));

    const QVariantMap record = readDictionary(recordPath());
    EXPECT_EQ(record.value("Label").toString(), QStringLiteral("com.quillanbrook.Tarvelin.") + siteId);
    EXPECT_EQ(record.value("ProgramArguments").toStringList(), QStringList({ program, copy }));
    EXPECT_TRUE(QDir::isAbsolutePath(record.value("ProgramArguments").toStringList().value(1)));
    EXPECT_EQ(record.value("StartCalendarInterval").toMap(),
        QVariantMap({ { "Minute", qint64(30) }, { "Hour", qint64(7) }, { "Weekday", qint64(3) } }));
    EXPECT_TRUE(readText(timerPath()).contains(QLatin1String("\nOnCalendar=Wed *-*-* 07:30:00\nPersistent=true\n")));
    EXPECT_TRUE(readText(servicePath()).contains(QStringLiteral("\"%1\" \"%2\"\n").arg(program, copy)));
    EXPECT_EQ(m_systemctl.calls(), QStringList({ reloadCall, enableCall }));

    m_systemctl.clearCalls();
    const Result<QString> monthly
        = m_scans.confirm(scheduledSite(2, QStringLiteral("7"), QStringLiteral("30"), {}, QStringLiteral("15")));
    ASSERT_TRUE(monthly.ok()) << monthly.error().message.toStdString();
    EXPECT_EQ(readDictionary(recordPath()).value("StartCalendarInterval").toMap(),
        QVariantMap({ { "Minute", qint64(30) }, { "Hour", qint64(7) }, { "Day", qint64(15) } }));
    EXPECT_TRUE(readText(timerPath()).contains(QLatin1String("\nOnCalendar=*-*-15 07:30:00\n")));
    EXPECT_EQ(m_systemctl.calls(), QStringList({ disableCall, reloadCall, reloadCall, enableCall }));

    // A record an older version named after the site goes at every confirmation.
    const QString older = m_scans.store().pathFor(QStringLiteral("Shop"));
    ASSERT_TRUE(PropertyList::writeFile(older, QVariantMap { { "Label", "com.quillanbrook.Tarvelin.Shop" } }).ok());
    m_systemctl.clearCalls();
    const Result<QString> none = m_scans.confirm(scheduledSite(0, QStringLiteral("7"), QStringLiteral("30")));
    ASSERT_TRUE(none.ok()) << none.error().message.toStdString();
    EXPECT_EQ(m_systemctl.calls(), QStringList({ disableCall, reloadCall }));
    for (const QString& gone : { recordPath(), timerPath(), servicePath(), older })
        EXPECT_FALSE(QFileInfo::exists(gone)) << gone.toStdString();
    EXPECT_TRUE(QFileInfo::exists(copy));
}

// The settings copy is readable by the user only and holds no password; neither the record nor a
// unit does. A field that only names a password field is no password and stays.
TEST_F(ScheduledScansTest, CopyIsPrivateAndHoldsNoPassword)
{
    const Result<QString> copy
        = m_scans.confirm(scheduledSite(1, QStringLiteral("22"), QStringLiteral("5"), QStringLiteral("Sunday")));
    ASSERT_TRUE(copy.ok()) << copy.error().message.toStdString();
    struct stat status { };
    ASSERT_EQ(::stat(QFile::encodeName(copy.value()).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    const QVariantMap settings = readDictionary(copy.value());
    EXPECT_FALSE(settings.contains("ftppassword"));
    EXPECT_EQ(settings.value("authenticationpasswordfieldname").toString(), "pw");
    EXPECT_EQ(settings.value("startingUrl").toString(), "https://shop.example/");
    for (const QString& path : { copy.value(), recordPath(), timerPath(), servicePath() })
        EXPECT_FALSE(readText(path).contains(ftpSecret)) << path.toStdString();
}

// Fields out of range are refused with a message that names the field, before anything is
// written or started; empty fields and text after the number read as the Part's leading integer.
TEST_F(ScheduledScansTest, FieldsAreRangeChecked)
{
    const struct {
        QVariantMap site;
        const char* named; // nullptr: accepted
    } cases[] = {
        { scheduledSite(1, QStringLiteral("7"), QStringLiteral("75"), QStringLiteral("Wednesday")), "minute" },
        { scheduledSite(1, QStringLiteral("24"), QStringLiteral("0"), QStringLiteral("Wednesday")), "hour" },
        { scheduledSite(1, QStringLiteral("-1"), QStringLiteral("0"), QStringLiteral("Wednesday")), "hour" },
        { scheduledSite(1, QStringLiteral("7"), QStringLiteral("0"), QStringLiteral("Caturday")), "Caturday" },
        { scheduledSite(2, QStringLiteral("7"), QStringLiteral("0"), {}, QStringLiteral("32")), "day" },
        { scheduledSite(2, QStringLiteral("7"), QStringLiteral("0"), {}, QStringLiteral("0")), "day" },
        { scheduledSite(2, QStringLiteral("7"), QStringLiteral("0"), {}, QString()), "day" },
        { scheduledSite(1, QString(), QString(), QStringLiteral("Friday")), nullptr },
        { scheduledSite(2, QStringLiteral("7 o'clock"), QStringLiteral("05"), {}, QStringLiteral("31st")), nullptr },
    };
    for (const auto& [site, named] : cases) {
        m_systemctl.clearCalls();
        QFile::remove(recordPath());
        const Result<QString> made = m_scans.confirm(site);
        if (named) {
            ASSERT_FALSE(made.ok()) << named;
            EXPECT_EQ(made.error().kind, ErrorKind::InvalidInput) << named;
            EXPECT_TRUE(made.error().message.contains(QLatin1String(named))) << made.error().message.toStdString();
            EXPECT_FALSE(QFileInfo::exists(recordPath())) << named;
            EXPECT_TRUE(m_systemctl.calls().isEmpty()) << named;
            continue;
        }
        ASSERT_TRUE(made.ok()) << made.error().message.toStdString();
    }
    // The last accepted case: 7:05 on the 31st.
    EXPECT_EQ(readDictionary(recordPath()).value("StartCalendarInterval").toMap(),
        QVariantMap({ { "Minute", qint64(5) }, { "Hour", qint64(7) }, { "Day", qint64(31) } }));

    QVariantMap noSite = scheduledSite(1, QStringLiteral("7"), QStringLiteral("30"));
    noSite.remove("id");
    EXPECT_FALSE(m_scans.confirm(noSite).ok());
}

// A failed systemctl call is an error the caller can show, naming the call and its answer; the
// units of a schedule turned off go even when stopping the timer failed.
TEST_F(ScheduledScansTest, FailedSystemctlIsReported)
{
    m_systemctl.failOn("enable");
    const Result<QString> made
        = m_scans.confirm(scheduledSite(1, QStringLiteral("7"), QStringLiteral("30"), QStringLiteral("Wednesday")));
    ASSERT_FALSE(made.ok());
    EXPECT_TRUE(made.error().message.contains(QLatin1String("systemctl --user enable --now ") + timerName))
        << made.error().message.toStdString();
    EXPECT_TRUE(made.error().message.contains(QLatin1String("Failed to connect to bus")))
        << made.error().message.toStdString();

    m_systemctl.failOn("disable");
    const Result<QString> none = m_scans.confirm(scheduledSite(0, QStringLiteral("7"), QStringLiteral("30")));
    ASSERT_FALSE(none.ok());
    EXPECT_TRUE(none.error().message.contains(QLatin1String("disable"))) << none.error().message.toStdString();
    EXPECT_FALSE(QFileInfo::exists(timerPath()));
    EXPECT_FALSE(QFileInfo::exists(recordPath()));
}

// Schedules are available only where a user service manager answers.
TEST_F(ScheduledScansTest, AvailabilityFollowsTheUserManager)
{
    EXPECT_TRUE(Scheduler::isAvailable());
    EXPECT_EQ(m_systemctl.calls(), QStringList({ QStringLiteral("[--user][show-environment]") }));
    m_systemctl.failOn("show-environment");
    EXPECT_FALSE(Scheduler::isAvailable());
    m_systemctl.removeFromPath();
    EXPECT_FALSE(Scheduler::isAvailable());
}

// Weekdays are read from the keys the form stores, counted from Sunday as the calendar counts;
// a display name or any other text names no day.
TEST(ScheduleRequest, WeekdayKeys)
{
    const struct {
        const char* stored;
        int number;
    } cases[] = {
        { "Sunday", 0 },
        { "Monday", 1 },
        { "Wednesday", 3 },
        { "Saturday", 6 },
        { " Friday ", 5 },
        { "wednesday", -1 },
        { "Mittwoch", -1 },
        { "", -1 },
    };
    for (const auto& [stored, number] : cases) {
        EXPECT_EQ(ScheduleRequest::weekdayNumber(QString::fromUtf8(stored)), number) << stored;
        if (number >= 0) {
            EXPECT_EQ(ScheduleRequest::weekdayName(number), QString::fromUtf8(stored).trimmed()) << stored;
        }
    }
}
