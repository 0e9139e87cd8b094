/*
 * Checks the text a Diagnostic collects about requests, and how the controller feeds it. The first
 * test drives a Diagnostic directly under a fixed clock; the others go through the hub, where
 * trace lines are queued and the tests have to wait for them. One test covers the settings
 * instead: they are a snapshot that changes only when readSettings() runs or a scan starts.
 */
#include "CrawlFixture.h"

#include "crawl/CrawlQueries.h"
#include "crawl/Diagnostic.h"

#include <QRegularExpression>

// Trace lines carry a 12-hour "hh:mm:ss.SSS " stamp, one per line, and never a password.
TEST(Diagnostic, TraceLinesAndSecrets)
{
    Diagnostic diagnostic;
    // A fixed afternoon time makes the stamp predictable: 15:04:05 and 7 ms must come out as
    // 03:04:05.007.
    diagnostic.setClock([] { return QDateTime(QDate(2024, 1, 1), QTime(15, 4, 5, 7)); });
    diagnostic.setSecrets({ QStringLiteral("s3cret") });
    diagnostic.addToTrace(QStringLiteral("request for http://a.test/ created and sent"));
    // Two kinds of secret in one line: "s3cret" was registered above, while "pw" was not and must
    // be recognised by its place in the address.
    diagnostic.addToTrace(QStringLiteral("sending credentials s3cret for http://me:pw@a.test/"));
    const QStringList lines = diagnostic.trace().split(u'\n');
    // Exactly two parts also means that no newline follows the last line, since that would add an
    // empty third part.
    ASSERT_EQ(lines.size(), 2);
    static const QRegularExpression stamp(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d "));
    for (const QString& line : lines)
        EXPECT_TRUE(stamp.match(line).hasMatch()) << line.toStdString();
    EXPECT_TRUE(lines[0].startsWith(QLatin1String("03:04:05.007 request for")));
    EXPECT_FALSE(diagnostic.trace().contains(QLatin1String("s3cret")));
    EXPECT_FALSE(diagnostic.trace().contains(QLatin1String(":pw@")));

    // The Authorization value does not contain the registered secret as plain text, yet it must
    // go, while the harmless header after it stays.
    diagnostic.setRequest(QStringLiteral("Method: GET\nAuthorization: Basic bWU6czNjcmV0\nUser-Agent: x"));
    EXPECT_FALSE(diagnostic.getRequest().contains(QLatin1String("bWU6czNjcmV0")));
    EXPECT_TRUE(diagnostic.getRequest().contains(QLatin1String("User-Agent: x")));

    diagnostic.clear();
    EXPECT_TRUE(diagnostic.trace().isEmpty());
    EXPECT_EQ(Diagnostic::windowTitle(QString()), QStringLiteral("Detailed diagnosis of request"));
    EXPECT_EQ(Diagnostic::windowTitle(QStringLiteral("http://a.test/")),
        QStringLiteral("Detailed diagnosis of request for: http://a.test/"));
}

// The controller passes the site's password to the trace as a secret.
TEST_F(CrawlFixture, ControllerTraceHidesThePassword)
{
    // Set before startScan(), because the form is read when a scan starts.
    form().setText(QStringLiteral("authenticationPassword"), QStringLiteral("hunter2"));
    site.url = QStringLiteral("/nonexistent/x.html");
    hub->startScan();
    hub->addStringToDiagnosticTrace(QStringLiteral("challenge answered with hunter2"));
    ASSERT_TRUE(TestSupport::waitUntil([this] { return !hub->diagnostic().trace().isEmpty(); }));
    EXPECT_FALSE(hub->diagnostic().trace().contains(QLatin1String("hunter2")));
}

// Settings questions are answered from the settings as they were read (when a scan starts): a
// later edit of the form counts from the next reading on.
TEST_F(CrawlFixture, QueriesAnswerFromTheSettingsRead)
{
    const CrawlQueries& queries = hub->queries();
    // The setting holds the name with its "=" added: "sid=" to begin with, and "PHPSESSID=" once
    // the edited field has been read.
    EXPECT_EQ(hub->settings().sessidParam, QStringLiteral("sid="));
    form().setText(QStringLiteral("sessidParam"), QStringLiteral("PHPSESSID"));
    EXPECT_EQ(hub->settings().sessidParam, QStringLiteral("sid="));
    hub->readSettings();
    EXPECT_EQ(hub->settings().sessidParam, QStringLiteral("PHPSESSID="));
    // Loading images depends on two boxes: loadImgButton alone leaves loadImages false, and it
    // turns true once imgButton is on too.
    form().setOn(QStringLiteral("loadImgButton"), true);
    hub->readSettings();
    EXPECT_FALSE(hub->settings().loadImages);
    form().setOn(QStringLiteral("imgButton"), true);
    form().setOn(QStringLiteral("countKeywords"), true);
    // State 2 is not the same as on: shouldIgnoreSlash() answers false for it.
    form().setState(QStringLiteral("slashButton"), 2);
    hub->readSettings();
    EXPECT_TRUE(hub->settings().loadImages);
    EXPECT_TRUE(hub->settings().archive);
    EXPECT_FALSE(queries.shouldIgnoreSlash());
    // A tag without a frequency, such as 8, gives an empty string.
    EXPECT_EQ(CrawlQueries::getChangeFrequencyForTag(8), QString());
    EXPECT_EQ(CrawlQueries::getChangeFrequencyForTag(4), QStringLiteral("weekly"));
    EXPECT_EQ(queries.getDetectedEncoding(), TextEncodings::Utf8);
}

// A trace line queued for a scan that is then thrown away never shows in the next scan's trace.
TEST_F(CrawlFixture, TraceLinesOfAnOldScanAreDropped)
{
    hub->addStringToDiagnosticTrace(QStringLiteral("line of the old scan"));
    // The old line is still queued here, so clear() has to invalidate lines that have not arrived
    // yet as well as empty the trace.
    hub->clear();
    hub->addStringToDiagnosticTrace(QStringLiteral("line of the new scan"));
    // Waiting for the new line gives the older one, queued before it, its chance to show up.
    // Checking straight away would prove nothing.
    ASSERT_TRUE(TestSupport::waitUntil(
        [this] { return hub->diagnostic().trace().contains(QLatin1String("line of the new scan")); }));
    EXPECT_FALSE(hub->diagnostic().trace().contains(QLatin1String("old scan")));
}
