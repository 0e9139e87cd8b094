#include "AppGuiFixture.h"

#include "app/gui/TrvlnInstanceChannel.h"
#include "crawl/ZozoRidazavHub.h"
#include "platform/AppPaths.h"
#include "platform/PropertyList.h"
#include "sites/KstvConfigManager.h"
#include "sites/KstvSiteManagerUi.h"

#include <QFile>
#include <QSignalSpy>

#include <thread>

namespace {

void touch(const QString& path, const QByteArray& bytes = "x")
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

}

// Launch caps a raised verbosity at 1 (0 stays 0), and of two files given before launch only the
// later one opens, once, in one window.
TEST_F(AppGuiFixture, LaunchKeepsTheLaterOfTwoEarlyFiles)
{
    storeSites({ site("one", "One"), site("two", "Two") });
    for (const auto& [stored, expected] : { std::pair { 3, 1 }, std::pair { 0, 0 } }) {
        defaults->set("verbosity", stored);
        TrvlnAppDelegate& delegate = makeDelegate();
        delegate.applicationDidFinishLaunching();
        EXPECT_EQ(defaults->integer("verbosity"), expected) << stored;
    }

    const QString first = QDir(home.path()).filePath("one.zurorararo");
    const QString second = QDir(home.path()).filePath("two.zurorararo");
    ASSERT_TRUE(PropertyList::writeFile(first, site("one", "One")).ok());
    ASSERT_TRUE(PropertyList::writeFile(second, site("two", "Two")).ok());
    QDir(QDir(home.path()).filePath("windows")).removeRecursively();
    TrvlnAppDelegate& delegate = makeDelegate();
    EXPECT_TRUE(delegate.applicationOpenFile(first));
    EXPECT_TRUE(delegate.applicationOpenFile(second));
    EXPECT_TRUE(delegate.documents().isEmpty());
    EXPECT_EQ(delegate.autoStart(), second);
    delegate.applicationDidFinishLaunching();
    ASSERT_EQ(delegate.documents().size(), 1);
    EXPECT_EQ(delegate.documents().first()->configManager().getIDForCurrentSite(), "two");
    EXPECT_TRUE(delegate.autoStart().isEmpty());
}

// Files that start nothing still leave one empty window each: an extension in capitals, and
// scan data that is not a property list.
TEST_F(AppGuiFixture, UnknownFilesOpenAnEmptyWindow)
{
    storeSites({ site("one", "One") });
    TrvlnAppDelegate& delegate = makeDelegate();
    delegate.applicationDidFinishLaunching();
    const int before = int(delegate.documents().size());
    const QString report = QDir(home.path()).filePath("report.HTML");
    const QString broken = QDir(home.path()).filePath("broken.tarvelin");
    touch(report, "<html></html>");
    touch(broken, "not a property list");
    for (const QString& path : { report, broken }) {
        EXPECT_TRUE(delegate.applicationOpenFile(path));
        TrvlnDocument* opened = delegate.documents().last();
        EXPECT_EQ(opened->hub().runState(), ScanRunState::Idle) << path.toStdString();
    }
    EXPECT_EQ(delegate.documents().size(), before + 2);
}

// Switching autosave off offers to clear only when something is autosaved; clearing removes the
// entries whose names hold ".plist" and keeps the folder.
TEST_F(AppGuiFixture, AutosaveSwitchClearsOnlyPlistEntries)
{
    TrvlnAppDelegate& delegate = makeDelegate();
    int asked = 0;
    delegate.alertAnswerer = [&](const KstvAlert& alert) {
        ++asked;
        EXPECT_TRUE(alert.informativeText.contains(" 2 ")) << alert.informativeText.toStdString();
        return 0;
    };
    defaults->set("autosave", false);
    EXPECT_EQ(asked, 0) << "nothing autosaved yet";
    defaults->set("autosave", true);

    const QString folder = AppPaths::subfolder(AppPaths::Subfolder::AutosaveV8);
    touch(QDir(folder).filePath("a.plist"));
    touch(QDir(folder).filePath("b.plist.old"));
    touch(QDir(folder).filePath("notes.txt"));
    EXPECT_EQ(delegate.numberOfAutosavedSites(), 2);
    defaults->set("autosave", false);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList({ "notes.txt" }));
    defaults->set("autosave", true);
    EXPECT_EQ(asked, 1) << "switching on asks nothing";
}

// A second launch hands its files, made absolute, to the running instance; with none running
// the hand-over fails so the second launch starts itself.
TEST(InstanceChannel, SecondLaunchHandsItsFilesOver)
{
    TestSupport::IsolatedHome home;
    const QString path = QDir(home.path()).filePath("tarvelin.socket");
    EXPECT_FALSE(TrvlnInstanceChannel::handOver({ "x.zurorararo" }, path, 300));

    TrvlnInstanceChannel channel;
    ASSERT_TRUE(channel.listen(path));
    QSignalSpy received(&channel, &TrvlnInstanceChannel::filesReceived);
    bool handedOver = false;
    // The second launch blocks while it waits for the answer, so it runs on its own thread.
    std::thread second([&] { handedOver = TrvlnInstanceChannel::handOver({ "site.zurorararo", "/tmp/b.txt" }, path); });
    TestSupport::waitUntil([&] { return received.count() > 0; });
    second.join();
    EXPECT_TRUE(handedOver);
    ASSERT_EQ(received.count(), 1);
    EXPECT_EQ(received.first().first().toStringList(),
        QStringList({ QDir::current().absoluteFilePath("site.zurorararo"), "/tmp/b.txt" }));

    // A third instance does not take the socket of one that answers; a socket file left by an
    // instance that ended without closing it is taken over.
    TrvlnInstanceChannel later;
    EXPECT_FALSE(later.listen(path)) << "the first instance still answers";
    const QString stale = QDir(home.path()).filePath("stale.socket");
    touch(stale);
    EXPECT_TRUE(later.listen(stale));
}
