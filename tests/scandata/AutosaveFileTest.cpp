#include "scandata/AutosaveFile.h"
#include "scandata/ScanTimestamp.h"

#include "platform/Dates.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <gtest/gtest.h>

// A site id becomes one plain file name in the autosave folder, whatever the id holds.
TEST(AutosaveFile, NamesStayInsideTheFolder)
{
    struct Case {
        QString siteId;
        QString name;
    };
    const Case cases[] = {
        { "20240131-154502", "20240131-154502.plist" },
        { "../../.bashrc", "_._.._.bashrc.plist" },
        { "..", "_..plist" },
        { "/etc/passwd", "_etc_passwd.plist" },
        { "a\\b", "a_b.plist" },
        { QStringLiteral("line\nbreak\ttab\x7f"), "line_break_tab_.plist" },
        { QStringLiteral("Grüße 日本"), QStringLiteral("Grüße 日本.plist") },
    };
    const QString folder = QDir::temp().filePath(QStringLiteral("autosaveV8"));
    for (const Case& c : cases) {
        const Result<QString> name = AutosaveFile::fileName(c.siteId);
        ASSERT_TRUE(name.ok()) << c.siteId.toStdString();
        EXPECT_EQ(name.value(), c.name) << c.siteId.toStdString();
        const Result<QString> path = AutosaveFile::filePath(folder, c.siteId);
        ASSERT_TRUE(path.ok());
        EXPECT_EQ(QFileInfo(path.value()).absolutePath(), folder) << path.value().toStdString();
    }
    EXPECT_FALSE(AutosaveFile::fileName(QString()).ok());
    EXPECT_FALSE(AutosaveFile::fileName(QString(250, QLatin1Char('x'))).ok());
    EXPECT_FALSE(AutosaveFile::existsFor(folder, QString()));
}

// The folder is made inside the application data folder on first request.
TEST(AutosaveFile, CreatesTheAutosaveFolder)
{
    const Result<QString> folder = AutosaveFile::createAutosaveFolder();
    ASSERT_TRUE(folder.ok()) << folder.error().message.toStdString();
    EXPECT_TRUE(QFileInfo(folder.value()).isDir());
    EXPECT_EQ(QFileInfo(folder.value()).fileName(), QStringLiteral("autosaveV8"));
    QFile file(QDir(folder.value()).filePath(QStringLiteral("20240131-154502.plist")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_TRUE(AutosaveFile::existsFor(folder.value(), QStringLiteral("20240131-154502")));
    EXPECT_FALSE(AutosaveFile::existsFor(folder.value(), QStringLiteral("20240131-154503")));
}

// Time stamps are written in one form under every locale, and read back in that form and in
// the forms of the user's locale that older files hold.
TEST(ScanTimestamp, FixedFormReadsUnderEveryLocale)
{
    const QDateTime checked(QDate(2024, 1, 31), QTime(15, 45, 2));
    const QLocale previous;
    for (const QLocale& locale : { QLocale(QLocale::English, QLocale::UnitedStates),
             QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::Japanese, QLocale::Japan) }) {
        QLocale::setDefault(locale);
        const QString text = ScanTimestamp::format(checked);
        EXPECT_EQ(text, QStringLiteral("Jan 31, 2024, 3:45:02 PM")) << locale.name().toStdString();
        EXPECT_EQ(ScanTimestamp::parse(text), checked) << locale.name().toStdString();
        // What this locale's short form holds reads back to the minute.
        const QString local = locale.toString(checked, QLocale::ShortFormat);
        EXPECT_EQ(ScanTimestamp::parse(local), locale.toDateTime(local, QLocale::ShortFormat)) << local.toStdString();
        EXPECT_TRUE(ScanTimestamp::parse(local).isValid()) << local.toStdString();
    }
    QLocale::setDefault(previous);
    // The medium form of the system locale, as older files were written.
    EXPECT_EQ(ScanTimestamp::parse(Dates::formatMediumDateTime(checked)), checked);
    EXPECT_FALSE(ScanTimestamp::parse(QStringLiteral("yesterday")).isValid());
    EXPECT_FALSE(ScanTimestamp::parse(QString()).isValid());
    EXPECT_EQ(ScanTimestamp::format(QDateTime()), QString());
}
