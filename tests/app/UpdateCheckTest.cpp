/*
 * Tests the update check from its parts up to the whole: comparing versions, parsing the version
 * list, deciding what to show, deciding whether to ask the server, and last the background check
 * that joins them. versionListBytes() supplies the lists, which go straight into the parser and
 * decide(), or through LocalUpdateServer when HTTP is involved. The background tests hand over a
 * callback that fills a local report, then wait until it has arrived before checking it.
 */
#include "app/UpdateCheck.h"
#include "app/UpdateVersionList.h"

#include "TestSupport.h"

#include <QMap>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

namespace {

// Builds a complete list in which only the version and the download address vary. Both go in as
// they are, without XML escaping, so an argument with "&" or "<" would break the list itself.
QByteArray versionListBytes(const QString& version,
    const QString& downloadUrl = QStringLiteral("https://updates.tarvelin.example/Tarvelin-8.0.tar.gz"))
{
    return QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
    <key>currentversion</key><string>%1</string>
    <key>newinthisversionurl</key><string>https://updates.tarvelin.example/notes.html</string>
    <key>releasedate</key><string>12 May 2024</string>
    <key>downloadurl</key><string>%2</string>
</dict>
</plist>
)")
        .arg(version, downloadUrl)
        .toUtf8();
}

// Serves canned HTTP answers by path on 127.0.0.1, one request per connection.
class LocalUpdateServer {
public:
    // Listens without naming a port, so the system picks a free one and test runs side by side do
    // not collide. The answers are sent from signal handlers, so the thread that owns the server
    // must keep processing events.
    LocalUpdateServer()
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            // One signal may stand for several waiting connections, so the queue is emptied until
            // it gives null.
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
                // Deletion is put off to the event loop because the socket is still emitting its
                // signal here.
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    void serve(const QByteArray& path, int status, const QByteArray& body) { m_answers.insert(path, { status, body }); }
    // The path follows the port directly, so it has to begin with a slash and match the text given
    // to serve().
    QString url(const QString& path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }
    bool listening() const { return m_server.isListening(); }

private:
    // Collects what a socket has sent until the blank line that ends the request head, then
    // answers once and closes. A head that arrives in two pieces returns early the first time and
    // is answered on the second call.
    void answer(QTcpSocket* socket)
    {
        QByteArray& request = m_requests[socket];
        request += socket->readAll();
        if (!request.contains("\r\n\r\n"))
            return;
        // "GET /newer.plist HTTP/1.1" split at spaces has "/newer.plist" at index 1. The path is a
        // copy, taken before remove() makes the `request` reference invalid.
        const QByteArray path = request.split(' ').value(1);
        m_requests.remove(socket);
        const auto found = m_answers.constFind(path);
        // A path without a registered answer gets 404, which the "not found" row of
        // ChecksAgainstLocalServer relies on.
        const int status = found == m_answers.constEnd() ? 404 : found->first;
        const QByteArray body = found == m_answers.constEnd() ? QByteArray("missing") : found->second;
        socket->write("HTTP/1.1 " + QByteArray::number(status)
            + " X\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        // Closes only after the pending bytes are written, so the large body is not cut off.
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QMap<QByteArray, QPair<int, QByteArray>> m_answers;
    QMap<QTcpSocket*, QByteArray> m_requests;
};

}

// The listed version against the running one: numeric parts, missing parts as 0, never more than three parts.
TEST(UpdateCheck, ComparesVersions)
{
    struct Case {
        const char* remote;
        const char* running;
        bool higher;
    };
    const Case cases[] = {
        { "8", "7.6.2", true },
        { "7.6", "7.6.0", false },
        { "7.6.0", "7.6", false },
        { "7.10", "7.9.9", true },
        { "7.9.9", "7.10", false },
        { "7.6.3", "7.6.2", true },
        { "7.6.2", "7.6.3", false },
        { "1.2.3.4", "0.1", false },
        { "8.0", "1.2.3.4", false },
        { "", "7.0", false },
        { "8b2", "7.9", true },
        { "7.x", "7.0", false },
        { "07.010", "7.9", true },
        // Longer than any integer: compared as digits, not wrapped round.
        { "99999999999999999999999", "7.0", true },
        { "7.0", "99999999999999999999999", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(UpdateCheck::currentVersionIsHigherThanThisVersion(c.remote, c.running), c.higher)
            << c.remote << " vs " << c.running;
}

// A good list gives its four texts.
TEST(UpdateCheck, ReadsWellFormedList)
{
    const Result<UpdateVersionList> list = UpdateVersionList::parse(versionListBytes("8.1.2"));
    ASSERT_TRUE(list) << list.error().message.toStdString();
    EXPECT_EQ(list.value().currentVersion, "8.1.2");
    EXPECT_EQ(list.value().newInThisVersionUrl, "https://updates.tarvelin.example/notes.html");
    EXPECT_EQ(list.value().releaseDate, "12 May 2024");
    EXPECT_EQ(list.value().downloadUrl, "https://updates.tarvelin.example/Tarvelin-8.0.tar.gz");
}

// Whatever the server sends, a broken list is refused with a message naming what is wrong.
TEST(UpdateCheck, RefusesMalformedLists)
{
    // The broken lists are mostly cut or edited from this good one, so each has a single thing
    // wrong. A replace() whose text no longer occurs in versionListBytes() would leave the list
    // intact, and its row would then fail; keep the two in step.
    const QByteArray good = versionListBytes("8.0");
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* messagePart;
    };
    // The binary row gives its length, 12, because the bytes include a zero: without it the array
    // would end there, after 9 bytes.
    const Case cases[] = {
        { "empty", QByteArray(), "cannot be read" },
        { "html page", "<html><body>Not found</body></html>", "cannot be read" },
        { "cut short", good.left(good.size() / 2), "cannot be read" },
        { "binary noise", QByteArray("bplist00\xff\x00\x13\x37", 12), "cannot be read" },
        { "array at the top", "<plist version=\"1.0\"><array><string>8.0</string></array></plist>", "cannot be read" },
        { "missing key", QByteArray(good).replace("<key>releasedate</key><string>12 May 2024</string>", ""),
            "\"releasedate\"" },
        { "version not a text", QByteArray(good).replace("<string>8.0</string>", "<integer>8</integer>"),
            "\"currentversion\" is not a text" },
        { "version of four parts", versionListBytes("8.0.0.1"), "not a version" },
        { "version without digits", versionListBytes("latest"), "not a version" },
        { "empty version", versionListBytes(""), "not a version" },
        { "script download", versionListBytes("8.0", "javascript:alert(1)"), "\"downloadurl\" is not a web address" },
        { "local file download", versionListBytes("8.0", "file:///etc/passwd"),
            "\"downloadurl\" is not a web address" },
        { "download naming no file", versionListBytes("8.0", "https://updates.tarvelin.example/"), "names no file" },
        { "notes not a web address",
            QByteArray(good).replace(
                "https://updates.tarvelin.example/notes.html", "ftp://updates.tarvelin.example/notes"),
            "\"newinthisversionurl\" is not a web address" },
    };
    for (const Case& c : cases) {
        const Result<UpdateVersionList> list = UpdateVersionList::parse(c.bytes);
        // Stops the test here, since the checks after it read error(), which a successful result
        // does not have.
        ASSERT_FALSE(list) << c.name;
        EXPECT_EQ(list.error().kind, ErrorKind::InvalidInput) << c.name;
        EXPECT_TRUE(list.error().message.contains(QLatin1String(c.messagePart)))
            << c.name << ": " << list.error().message.toStdString();
    }
}

// What each outcome shows: only a check the person asked for opens a window or an alert, and
// a failure shows nothing at all.
TEST(UpdateCheck, DecidesWhatIsShown)
{
    using Kind = UpdateCheckReport::Kind;
    const Result<QByteArray> unreachable = makeError(ErrorKind::Network, QStringLiteral("Could not connect"));
    struct Case {
        const char* name;
        UpdateCheckTrigger trigger;
        Result<QByteArray> fetched;
        Kind kind;
        bool noUpdateAvailable;
        bool window;
        bool alert;
    };
    // The running version is 0.1 in these rows, so "0.1.0" is the same version, "0.2" is newer and
    // "0.0.9" older. A failed check keeps noUpdateAvailable true, so that flag alone does not tell
    // it from being up to date; the kind does.
    const Case cases[] = {
        { "newer, asked", UpdateCheckTrigger::User, versionListBytes("0.2"), Kind::NewerAvailable, false, true, false },
        { "newer, automatic", UpdateCheckTrigger::Automatic, versionListBytes("0.2"), Kind::NewerAvailable, false,
            false, false },
        { "same, asked", UpdateCheckTrigger::User, versionListBytes("0.1.0"), Kind::UpToDate, true, false, true },
        { "same, automatic", UpdateCheckTrigger::Automatic, versionListBytes("0.1"), Kind::UpToDate, true, false,
            false },
        { "older, asked", UpdateCheckTrigger::User, versionListBytes("0.0.9"), Kind::UpToDate, true, false, true },
        { "unreachable, asked", UpdateCheckTrigger::User, unreachable, Kind::Failed, true, false, false },
        { "malformed, asked", UpdateCheckTrigger::User, QByteArray("garbage"), Kind::Failed, true, false, false },
    };
    for (const Case& c : cases) {
        // decide() takes the fetched result as an argument, so each outcome can be tried without a
        // network.
        const UpdateCheckReport report = UpdateCheck::decide(c.trigger, c.fetched, QStringLiteral("0.1"));
        EXPECT_EQ(report.kind, c.kind) << c.name;
        EXPECT_EQ(report.noUpdateAvailable, c.noUpdateAvailable) << c.name;
        EXPECT_EQ(report.showsUpdateWindow, c.window) << c.name;
        EXPECT_EQ(report.showsNoUpdateAlert, c.alert) << c.name;
        // The report has either a list or a failure text: the list for both successful kinds, the
        // text only for Failed.
        EXPECT_EQ(report.list.has_value(), c.kind != Kind::Failed) << c.name;
        EXPECT_EQ(report.failure.isEmpty(), c.kind != Kind::Failed) << c.name;
    }
}

// Only an automatic check with automatic checks stored off leaves the server alone.
TEST(UpdateCheck, AutomaticCheckFollowsTheStoredSwitch)
{
    struct Case {
        UpdateCheckTrigger trigger;
        std::optional<bool> stored;
        bool reads;
    };
    // With nothing stored an automatic check counts as switched on. A stored false stops the
    // automatic check but not the one a user asked for.
    const Case cases[] = {
        { UpdateCheckTrigger::Automatic, std::nullopt, true },
        { UpdateCheckTrigger::Automatic, true, true },
        { UpdateCheckTrigger::Automatic, false, false },
        { UpdateCheckTrigger::User, false, true },
    };
    for (const Case& c : cases)
        EXPECT_EQ(UpdateCheck::readsServer(c.trigger, c.stored), c.reads)
            << int(c.trigger) << " " << c.stored.value_or(true);
}

// The whole check against a local server, run on a worker and reported on the main thread.
TEST(UpdateCheck, ChecksAgainstLocalServer)
{
    LocalUpdateServer server;
    ASSERT_TRUE(server.listening());
    server.serve("/newer.plist", 200, versionListBytes("0.2"));
    server.serve("/same.plist", 200, versionListBytes("0.1"));
    server.serve("/broken.plist", 200, "<plist><dict><key>currentversion</key>");
    // 200 * 1024 is 204800 bytes, enough to pass the size limit, so the check fails on size before
    // the contents matter.
    server.serve("/huge.plist", 200, QByteArray(200 * 1024, 'x'));
    server.serve("/moved.plist", 301, QByteArray());

    // Listening and closing again yields a port that was free a moment ago and now has no
    // listener, so connecting to it is refused. The number is read before close(), after which
    // serverPort() gives 0.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QString unreachable = QStringLiteral("http://127.0.0.1:%1/list.plist").arg(closed.serverPort());
    closed.close();

    using Kind = UpdateCheckReport::Kind;
    struct Case {
        const char* name;
        QString url;
        Kind kind;
        const char* failurePart;
    };
    const Case cases[] = {
        { "newer", server.url("/newer.plist"), Kind::NewerAvailable, "" },
        { "same", server.url("/same.plist"), Kind::UpToDate, "" },
        { "broken", server.url("/broken.plist"), Kind::Failed, "cannot be read" },
        { "not found", server.url("/gone.plist"), Kind::Failed, "answered 404" },
        { "redirect", server.url("/moved.plist"), Kind::Failed, "answered 301" },
        { "too large", server.url("/huge.plist"), Kind::Failed, "larger than" },
        { "unreachable", unreachable, Kind::Failed, "cannot be fetched" },
        // Refused before any connection is tried, so nothing leaves the machine.
        { "plain http elsewhere", QStringLiteral("http://updates.tarvelin.example/list.plist"), Kind::Failed,
            "only over https" },
    };
    for (const Case& c : cases) {
        // Each round has its own context and an empty report, so has_value() becomes true only
        // through this round's callback.
        QObject context;
        std::optional<UpdateCheckReport> report;
        UpdateCheck::checkInBackground(UpdateCheckTrigger::User, std::nullopt, c.url, QStringLiteral("0.1"), &context,
            [&report](const UpdateCheckReport& arrived) { report = arrived; });
        // The callback writes into the local report by reference, so the round waits for it before
        // reading or leaving. The local server answers on this same thread during the wait.
        ASSERT_TRUE(TestSupport::waitUntil([&] { return report.has_value(); })) << c.name;
        EXPECT_EQ(report->kind, c.kind) << c.name;
        EXPECT_TRUE(report->failure.contains(QLatin1String(c.failurePart)))
            << c.name << ": " << report->failure.toStdString();
    }
}

// Automatic checks switched off report a skip without asking the server.
TEST(UpdateCheck, SkippedCheckAsksNothing)
{
    QObject context;
    std::optional<UpdateCheckReport> report;
    UpdateCheck::checkInBackground(UpdateCheckTrigger::Automatic, false,
        QStringLiteral("https://updates.tarvelin.example/list.plist"), QStringLiteral("0.1"), &context,
        [&report](const UpdateCheckReport& arrived) { report = arrived; });
    ASSERT_TRUE(TestSupport::waitUntil([&] { return report.has_value(); }));
    // Skipped, not Failed, shows that the stored false ended the check before a fetch was tried.
    EXPECT_EQ(report->kind, UpdateCheckReport::Kind::Skipped);
    EXPECT_TRUE(report->noUpdateAvailable);
}
