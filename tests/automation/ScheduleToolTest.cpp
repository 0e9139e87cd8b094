#include "automation/ScheduleToolRow.h"
#include "automation/ScheduledScans.h"
#include "platform/PropertyList.h"

#include "../support/TestSupport.h"
#include "FakeSystemctl.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

ScheduleAgent agentAt(const QStringList& arguments, std::optional<CalendarInterval> when)
{
    return ScheduleAgent { QStringLiteral("com.quillanbrook.Tarvelin.x"), arguments, when };
}

void writeText(const QString& path, const QByteArray& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

QVariantMap weeklySite(const QString& id, const QString& url)
{
    return QVariantMap { { "id", id }, { "name", QStringLiteral("Site ") + id }, { "startingUrl", url },
        { "scheduleCalendarIntervalMatrix", qint64(1) }, { "scheduleCalendarIntervalHours", "9" },
        { "scheduleCalendarIntervalMinutes", "5" }, { "scheduleCalendarIntervalWeekday", "Sunday" } };
}

} // namespace

// The tool lists the files of our folder whose name holds "Tarvelin" and ".plist" (case counts)
// and that read as a record with a label, in name order.
TEST(ScheduleTool, ListsOurRecordsWithALabel)
{
    TestSupport::IsolatedHome home;
    const ScheduleAgentStore store;
    ASSERT_TRUE(
        store.write(QStringLiteral("20240102-030405"), agentAt({ "/p", "/b" }, CalendarInterval { 5, 9, 0, {} })).ok());
    ASSERT_TRUE(store.write(QStringLiteral("20240101-000000"), agentAt({ "/p", "/a" }, CalendarInterval {})).ok());
    const QDir folder(store.folder());
    ASSERT_TRUE(PropertyList::writeFile(folder.filePath("Tarvelin5ScanNoLabel.plist"),
        QVariantMap { { "Program",
            "x" } }).ok());
    ASSERT_TRUE(PropertyList::writeFile(folder.filePath("OtherApp.plist"), QVariantMap { { "Label", "other" } }).ok());
    ASSERT_TRUE(
        PropertyList::writeFile(folder.filePath("tarvelin-lower.plist"), QVariantMap { { "Label", "lower" } }).ok());
    writeText(folder.filePath("Tarvelin-broken.plist"), "not a property list");

    const QList<ScheduleAgentStore::Entry> listed = store.list();
    ASSERT_EQ(listed.size(), 2);
    EXPECT_EQ(QFileInfo(listed.at(0).path).fileName(), "Tarvelin5Scan20240101-000000.plist");
    EXPECT_EQ(listed.at(0).agent.settingsCopyPath(), "/a");
    EXPECT_EQ(QFileInfo(listed.at(1).path).fileName(), "Tarvelin5Scan20240102-030405.plist");
}

// Cell texts by column: the time is not zero-filled, weekdays 0 and 7 are both Sunday, a value
// the record lacks is an empty cell, and the site is read from the settings copy.
TEST(ScheduleTool, CellTexts)
{
    TestSupport::IsolatedHome home;
    const QString withUrl = home.path() + "/with-url.zurorararo";
    const QString withoutUrl = home.path() + "/without-url.zurorararo";
    ASSERT_TRUE(PropertyList::writeFile(withUrl, QVariantMap { { "startingUrl", "https://shop.example/" } }).ok());
    ASSERT_TRUE(PropertyList::writeFile(withoutUrl, QVariantMap { { "name", "Shop" } }).ok());
    const QStringList arguments { "/p", withUrl };
    const struct {
        ScheduleAgent agent;
        const char* column;
        const char* expected;
    } cases[] = {
        { agentAt(arguments, CalendarInterval { 5, 9, 3, {} }), "Time", "9:5" },
        { agentAt(arguments, CalendarInterval { 5, 9, 3, {} }), "DayofWeek", "Wednesday" },
        { agentAt(arguments, CalendarInterval { 5, 9, 0, {} }), "DayofWeek", "Sunday" },
        { agentAt(arguments, CalendarInterval { 5, 9, 7, {} }), "DayofWeek", "Sunday" },
        { agentAt(arguments, CalendarInterval { 5, 9, 8, {} }), "DayofWeek", "" },
        { agentAt(arguments, CalendarInterval { 5, 9, 3, {} }), "DayofMonth", "" },
        { agentAt(arguments, CalendarInterval { 30, 7, {}, 15 }), "DayofMonth", "15" },
        { agentAt(arguments, std::nullopt), "Time", "" },
        { agentAt(arguments, CalendarInterval {}), "Other", "" },
        { agentAt(arguments, std::nullopt), "Site", "https://shop.example/" },
        { agentAt({ "/p", withoutUrl }, std::nullopt), "Site", "Site settings not found" },
        { agentAt({ "/p", home.path() + "/gone.zurorararo" }, std::nullopt), "Site", "Site settings not found" },
        { agentAt({ withUrl }, std::nullopt), "Site", "Site settings not found" },
    };
    for (const auto& [agent, column, expected] : cases)
        EXPECT_EQ(ScheduleToolRow::cellText(agent, QString::fromLatin1(column)), QString::fromLatin1(expected))
            << column;

    // Numbers stored as text or real in a record still read as whole numbers.
    const std::optional<ScheduleAgent> read = ScheduleAgent::fromPropertyList(QVariantMap { { "Label", "l" },
        { "StartCalendarInterval", QVariantMap { { "Hour", "8" }, { "Minute", 4.0 }, { "Day", qint64(2) } } } });
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(ScheduleToolRow::cellText(*read, "Time"), "8:4");
    EXPECT_EQ(ScheduleToolRow::cellText(*read, "DayofMonth"), "2");
    EXPECT_FALSE(ScheduleAgent::fromPropertyList(QVariantMap { { "Program", "x" } }).has_value());
}

// Deleting from the tool stops the timer of the record with that label and deletes its file; the
// site to clear is the one of the copy, when the copy is still there. Other records stay.
TEST(ScheduleTool, DeleteRemovesTheRecordAndItsTimer)
{
    TestSupport::IsolatedHome home;
    FakeSystemctl systemctl;
    const ScheduledScans scans(ScheduleAgentStore(), QStringLiteral("/opt/tarvelin"));
    ASSERT_TRUE(scans.confirm(weeklySite(QStringLiteral("20240101-000000"), "https://a.example/")).ok());
    ASSERT_TRUE(scans.confirm(weeklySite(QStringLiteral("20240102-000000"), "https://b.example/")).ok());
    ASSERT_EQ(scans.store().list().size(), 2);

    const ScheduleAgent first = scans.store().list().first().agent;
    EXPECT_EQ(ScheduledScans::settingsCopyToClear(first),
        ScheduledScans::settingsCopyPath(QStringLiteral("20240101-000000")));
    systemctl.clearCalls();
    ASSERT_TRUE(scans.deleteAgentWithLabel(first.label).ok());
    EXPECT_EQ(systemctl.calls(),
        QStringList({ "[--user][disable][--now][tarvelin-scan-20240101-000000.timer]", "[--user][daemon-reload]" }));
    ASSERT_EQ(scans.store().list().size(), 1);
    EXPECT_EQ(scans.store().list().first().agent.siteId(), "20240102-000000");
    EXPECT_FALSE(QFileInfo::exists(Scheduler::unitFolder() + "/tarvelin-scan-20240101-000000.timer"));
    EXPECT_TRUE(QFileInfo::exists(Scheduler::unitFolder() + "/tarvelin-scan-20240102-000000.timer"));
    // The copy stays; a label nobody has deletes nothing.
    EXPECT_TRUE(QFileInfo::exists(ScheduledScans::settingsCopyPath(QStringLiteral("20240101-000000"))));
    EXPECT_TRUE(scans.deleteAgentWithLabel(QStringLiteral("com.quillanbrook.Tarvelin.nobody")).ok());
    EXPECT_EQ(scans.store().list().size(), 1);

    // With its copy removed by hand no site is cleared, and the record still goes.
    const ScheduleAgent second = scans.store().list().first().agent;
    ASSERT_TRUE(QFile::remove(second.settingsCopyPath()));
    EXPECT_EQ(ScheduledScans::settingsCopyToClear(second), QString());
    ASSERT_TRUE(scans.deleteAgentWithLabel(second.label).ok());
    EXPECT_TRUE(scans.store().list().isEmpty());
}

// Names are made safe, so a record's file always lies in our folder, and a delete outside it is
// refused whatever path it is given.
TEST(ScheduleTool, DeletesStayInOurFolder)
{
    TestSupport::IsolatedHome home;
    const ScheduleAgentStore store;
    EXPECT_EQ(ScheduleAgentStore::safeName(QStringLiteral("20240131-154502")), "20240131-154502");
    EXPECT_EQ(ScheduleAgentStore::safeName(QStringLiteral("../x y")), "_2e_2e_2fx_20y");
    EXPECT_NE(ScheduleAgentStore::safeName(QStringLiteral("a_2f")), ScheduleAgentStore::safeName(QStringLiteral("a/")));
    for (const QString& name :
        { QStringLiteral("../../victim"), QStringLiteral("/etc/passwd"), QStringLiteral("My Shop/..") })
        EXPECT_EQ(QFileInfo(store.pathFor(name)).absolutePath(), store.folder()) << name.toStdString();

    ASSERT_TRUE(QDir().mkpath(store.folder()));
    const QString outside = home.path() + "/Tarvelin5ScanVictim.plist";
    writeText(outside, "keep");
    for (const QString& path : { outside, store.folder() + "/../Tarvelin5ScanVictim.plist",
             store.folder() + "/sub/../../Tarvelin5ScanVictim.plist" }) {
        const Result<void> removed = store.remove(path);
        ASSERT_FALSE(removed.ok()) << path.toStdString();
        EXPECT_EQ(removed.error().kind, ErrorKind::InvalidInput);
    }
    // A link in our folder to a folder elsewhere leads nowhere either.
    ASSERT_TRUE(QFile::link(home.path(), store.folder() + "/elsewhere"));
    EXPECT_FALSE(store.remove(store.folder() + "/elsewhere/Tarvelin5ScanVictim.plist").ok());
    EXPECT_TRUE(QFileInfo::exists(outside));
    EXPECT_TRUE(store.remove(store.folder() + "/Tarvelin5ScanMissing.plist").ok());
}
