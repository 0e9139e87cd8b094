/*
 * Checks what a RemoteTreeWalk reports through its signals while it lists a folder tree over FTP.
 * The server tests build a known tree in the home folder of a local FTP server, start a walk and
 * wait for its finished signal before they look at the collected record. Several tests replace the
 * exchange, the function that fetches one listing, to count, script, hold back or abandon
 * listings. Exchanges may run at the same time, so what they share with a test is atomic or behind
 * a mutex.
 */
#include "orphans/RemoteTreeWalk.h"

#include "../platform/FtpTestServer.h"
#include "../support/TestSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

// What a walk reported, collected from its signals.
struct WalkRecord {
    // Keyed by folder path relative to the top folder, which is the empty string. QMap keeps its
    // keys sorted, so keys() can be compared with a fixed list in whatever order the listings end;
    // a folder reported twice would show up once here.
    QMap<QString, RemoteListingEntries> listed;
    QMap<QString, QPair<int, QString>> failed;
    QStringList progress;
    int finished = 0;

    // Connect before start(), or early signals are lost. The lambdas keep this, so a record must
    // stay where it was built for as long as the walk can still emit.
    explicit WalkRecord(RemoteTreeWalk& walk)
    {
        QObject::connect(&walk, &RemoteTreeWalk::folderListed,
            [this](const QString& path, const RemoteListingEntries& entries) { listed.insert(path, entries); });
        QObject::connect(
            &walk, &RemoteTreeWalk::folderFailed, [this](const QString& path, int status, const QString& text) {
                failed.insert(path, { status, text });
            });
        QObject::connect(&walk, &RemoteTreeWalk::progress, [this](const QString& text, int) { progress.append(text); });
        QObject::connect(&walk, &RemoteTreeWalk::finished, [this] { ++finished; });
    }
};

bool writeFile(const QString& path, const QByteArray& bytes = "x")
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

FtpTransferResult scripted(int exitStatus, const QByteArray& listing = {})
{
    FtpTransferResult result;
    result.exitStatus = exitStatus;
    result.listing = listing;
    return result;
}

// One line per name in the long Unix listing form, where the leading d marks a folder. No names
// give an empty listing.
QByteArray folderLines(const QStringList& names)
{
    QByteArray lines;
    for (const QString& name : names)
        lines += "drwxr-xr-x 2 o g 4096 Dec 18 10:12 " + name.toUtf8() + "\n";
    return lines;
}

// Holds scripted listings until the test lets them go; every wait is bounded so a fault fails
// the test instead of hanging it.
class ListingGate {
public:
    void waitForRelease()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, std::chrono::seconds(60), [this] { return m_released; });
    }
    void release()
    {
        {
            // Changed under the lock, or a waiter could read false, miss the notification sent
            // before it sleeps and wait out its 60 seconds.
            std::lock_guard lock(m_mutex);
            m_released = true;
        }
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    // Never set back, so listings started after the release pass straight through.
    bool m_released = false;
};

class RemoteTreeWalkOnServer : public testing::Test {
protected:
    void SetUp() override
    {
        if (m_server.port() == 0)
            GTEST_SKIP() << "no python3 with pyftpdlib to run the FTP server";
        for (const char* folder : { "www/blog/2019", "www/private", "www/empty" })
            ASSERT_TRUE(m_server.makeFolder(QString::fromLatin1(folder)));
        // Three of these must not be found: style.css has an extension that is not asked for,
        // INDEX.HTML has one in the wrong case, and top.html lies above www, outside the walk.
        for (const char* file : { "www/index.html", "www/about us.php", "www/style.css", "www/INDEX.HTML",
                 "www/blog/post one.html", "www/blog/2019/old.htm", "www/private/secret.html", "top.html" })
            ASSERT_TRUE(writeFile(m_server.homePath(QString::fromLatin1(file))));
    }

    RemoteTreeWalk::Options options(int listingsAtOnce) const
    {
        RemoteTreeWalk::Options result;
        result.root.server = QStringLiteral("127.0.0.1");
        result.root.port = QString::number(m_server.port());
        result.root.directory = QStringLiteral("www");
        result.root.userName = FtpTestServer::userName;
        result.root.password = FtpTestServer::password;
        result.extensions = { QStringLiteral("html"), QStringLiteral("htm"), QStringLiteral("php") };
        result.listingsAtOnce = listingsAtOnce;
        return result;
    }

    FtpTestServer m_server { QStringLiteral(TARVELIN_SOURCE_DIR "/tests/platform/data") };
};

} // namespace

// A walk lists every folder below the top one, keeps the limit of listings at once, skips a
// blacklisted folder by name and goes on past a folder the server refuses.
TEST_F(RemoteTreeWalkOnServer, ListsTheTreeWithinItsLimits)
{
    const QStringList everyFolder { "", "blog", "blog/2019", "empty", "private" };
    const struct {
        const char* name;
        int listingsAtOnce;
        QString blacklist;
        // The directory as the exchange gets it, root included, unlike the relative paths in
        // listed and failed. In the last case www/blog is refused, so blog fails and blog/2019 is
        // never discovered: it appears in neither list.
        QString refusedFolder;
        QStringList listed;
        QStringList failed;
    } cases[] = {
        { "one at a time", 1, "", "", everyFolder, {} },
        { "three at once", 3, "", "", everyFolder, {} },
        { "a limit of 0 lists the top folder only", 0, "", "", { "" }, {} },
        { "blacklisted folder, any case", 3, "x PRIVATE", "", { "", "blog", "blog/2019", "empty" }, {} },
        { "refused folder", 2, "", "www/blog", { "", "empty", "private" }, { "blog" } },
    };
    for (const auto& testCase : cases) {
        // The exchange uses these by reference, possibly on several threads at once, so they are
        // atomic and declared before the walk, which is destroyed first.
        std::atomic<int> running = 0;
        std::atomic<int> mostAtOnce = 0;
        RemoteTreeWalk walk;
        walk.setExchange([&](const FtpEndpoint& endpoint, const std::atomic<bool>* abandon) {
            const int now = ++running;
            // Raises the maximum without a lock. A failed exchange loads the current value into
            // seen, and the loop ends once that is no lower than now: with now 2 and seen 1, if
            // another thread stores 3 first, seen becomes 3 and the 3 stays.
            for (int seen = mostAtOnce; now > seen && !mostAtOnce.compare_exchange_weak(seen, now);) { }
            const FtpTransferResult result = endpoint.directory == testCase.refusedFolder
                ? scripted(9)
                : FtpTransfer::listDirectory(endpoint, abandon);
            --running;
            return result;
        });
        WalkRecord record(walk);
        RemoteTreeWalk::Options walkOptions = options(testCase.listingsAtOnce);
        walkOptions.blacklist = OrphanBlacklist(testCase.blacklist);
        walk.start(walkOptions);
        ASSERT_TRUE(TestSupport::waitUntil([&] { return record.finished > 0; })) << testCase.name;

        EXPECT_EQ(walk.state(), RemoteTreeWalk::State::Finished) << testCase.name;
        EXPECT_EQ(record.finished, 1) << testCase.name;
        EXPECT_EQ(record.listed.keys(), testCase.listed) << testCase.name;
        EXPECT_EQ(record.failed.keys(), testCase.failed) << testCase.name;
        // An upper bound only, as fast listings may never overlap. A limit of 0 still lists the
        // top folder, so 1 is allowed there.
        EXPECT_LE(mostAtOnce.load(), std::max(1, testCase.listingsAtOnce)) << testCase.name;
        for (const QString& folder : testCase.failed)
            EXPECT_EQ(record.failed.value(folder).second, "Access denied to particular resource or directory");
    }
}

// What each folder gives: the kept files (case counts in the extension) and, for the record, the
// subfolders, with the progress naming the folders in the order they start.
TEST_F(RemoteTreeWalkOnServer, ReportsEachFoldersFiles)
{
    RemoteTreeWalk walk;
    WalkRecord record(walk);
    walk.start(options(1));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return record.finished > 0; }));

    const QMap<QString, QStringList> files {
        { "", { "about us.php", "index.html" } },
        { "blog", { "post one.html" } },
        { "blog/2019", { "old.htm" } },
        { "empty", {} },
        { "private", { "secret.html" } },
    };
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        QStringList found = record.listed.value(it.key()).files;
        found.sort();
        EXPECT_EQ(found, it.value()) << it.key().toStdString();
    }
    QStringList topFolders = record.listed.value({}).directories;
    topFolders.sort();
    EXPECT_EQ(topFolders, QStringList({ "blog", "empty", "private" }));
    // One text per folder. The top folder is named by its root directory, www, the others by their
    // path below it.
    ASSERT_EQ(record.progress.size(), 5);
    EXPECT_EQ(record.progress.first(), "browsing remote server: www");
    EXPECT_TRUE(record.progress.contains("browsing remote server: blog/2019"))
        << record.progress.join(u'|').toStdString();
}

// A login the server refuses ends the walk with one failure for the top folder and nothing else.
TEST_F(RemoteTreeWalkOnServer, EndsOnARefusedLogin)
{
    RemoteTreeWalk walk;
    WalkRecord record(walk);
    RemoteTreeWalk::Options walkOptions = options(3);
    walkOptions.root.password = QStringLiteral("wrong");
    walk.start(walkOptions);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return record.finished > 0; }));
    EXPECT_TRUE(record.listed.isEmpty());
    // Subfolders are known only from the top folder's listing, so without it nothing else can
    // start, even with three listings allowed.
    ASSERT_EQ(record.failed.keys(), QStringList({ "" }));
    EXPECT_EQ(record.failed.value({}), qMakePair(67, QStringLiteral("Username or password was not accepted")));
}

// Paused, a walk takes the results of the listings still running but starts no new one and does
// not finish; continued, it starts the queued folders, or finishes at once when none is left.
TEST(RemoteTreeWalk, PausesAndContinues)
{
    // First case: the root and a, b, c are started and d is queued; paused, the record grows to 1
    // + 3 = 4 folders, and resume() brings d as the fifth. Second case: the root and a give 2 with
    // nothing queued, so resume() itself has to finish the walk.
    const struct {
        const char* name;
        QStringList topFolders;
        int listingsAtOnce;
        int listedWhilePaused;
    } cases[] = {
        { "queued folders wait", { "a", "b", "c", "d" }, 3, 4 },
        { "nothing left to start", { "a" }, 1, 2 },
    };
    for (const auto& testCase : cases) {
        ListingGate gate;
        std::atomic<int> exchanges = 0;
        RemoteTreeWalk walk;
        walk.setExchange([&](const FtpEndpoint& endpoint, const std::atomic<bool>*) {
            ++exchanges;
            // The root answers at once, which frees its slot and queues its folders; they wait at
            // the gate and then turn out empty, so the tree is one level deep.
            if (endpoint.directory == u"root")
                return scripted(0, folderLines(testCase.topFolders));
            gate.waitForRelease();
            return scripted(0);
        });
        WalkRecord record(walk);
        RemoteTreeWalk::Options walkOptions;
        walkOptions.root.server = QStringLiteral("ftp.example.test");
        walkOptions.root.directory = QStringLiteral("root");
        walkOptions.listingsAtOnce = testCase.listingsAtOnce;
        walk.start(walkOptions);
        // Wait until every slot is taken. A pause before that would keep listings from starting,
        // and the counts below would not be reached.
        ASSERT_TRUE(TestSupport::waitUntil([&] { return exchanges == 1 + testCase.listingsAtOnce; })) << testCase.name;

        walk.pause();
        EXPECT_TRUE(walk.isPaused()) << testCase.name;
        // Only after the pause: released earlier, a, b or c could end first and let d start.
        gate.release();
        ASSERT_TRUE(TestSupport::waitUntil([&] { return record.listed.size() == testCase.listedWhilePaused; }))
            << testCase.name;
        EXPECT_EQ(walk.runningCount(), 0) << testCase.name;
        EXPECT_EQ(exchanges, 1 + testCase.listingsAtOnce) << testCase.name;
        EXPECT_TRUE(walk.isPaused()) << testCase.name;
        EXPECT_EQ(record.finished, 0) << testCase.name;

        walk.resume();
        ASSERT_TRUE(TestSupport::waitUntil([&] { return record.finished > 0; })) << testCase.name;
        EXPECT_EQ(record.listed.size(), 1 + testCase.topFolders.size()) << testCase.name;
        EXPECT_EQ(walk.state(), RemoteTreeWalk::State::Finished) << testCase.name;
    }
}

// A walk that goes away stops its listings at once, also one waiting for a server that never
// answers, instead of holding its owner for the exchange's whole time-out.
TEST(RemoteTreeWalk, StopsItsListingsWhenItGoes)
{
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    auto walk = std::make_unique<RemoteTreeWalk>();
    std::atomic<bool> exchangeStarted = false;
    // The abandon flag has to be passed on, as the transfer can end early only if it sees the
    // flag.
    walk->setExchange([&](const FtpEndpoint& endpoint, const std::atomic<bool>* abandon) {
        exchangeStarted = true;
        return FtpTransfer::listDirectory(endpoint, abandon);
    });
    int reports = 0;
    QObject::connect(walk.get(), &RemoteTreeWalk::folderFailed, [&] { ++reports; });
    RemoteTreeWalk::Options walkOptions;
    walkOptions.root.server = QStringLiteral("127.0.0.1");
    walkOptions.root.port = QString::number(silent.serverPort());
    walk->start(walkOptions);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return exchangeStarted.load(); }));

    QElapsedTimer timer;
    timer.start();
    walk.reset();
    // On its own the exchange waits 10 seconds for the server's greeting, and once more after
    // the time-out; abandoned, it ends within about a second.
    EXPECT_LT(timer.elapsed(), 5000);
    // Runs events still queued for this thread, so a report that outlived the walk would be
    // counted before the check.
    QCoreApplication::processEvents();
    EXPECT_EQ(reports, 0);
}
