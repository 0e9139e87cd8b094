/*
 * Drives the real window against a local HTTP server as a person would, through actions, mouse
 * clicks and visible texts. Both tests serve the same slow site, launch with it as a new site,
 * trigger the go action and compare the button's title with the hub's run state at each step. One
 * test carries on through a quit and a second launch; the other repeats the pausing under a
 * translator. The server must be started before its address is handed to the new site.
 */
#include "AppGuiFixture.h"

#include "FixtureSite.h"

#include "app/gui/WindowCrawlControl.h"
#include "crawl/ZozoRidazavHub.h"
#include "platform/Localiser.h"
#include "sites/KstvConfigManager.h"
#include "sites/KstvPaneActions.h"
#include "sites/KstvSettingsForm.h"
#include "sites/KstvSiteActions.h"
#include "sites/gui/KstvNewSiteSheet.h"
#include "sites/gui/KstvSiteSheets.h"
#include "views/v7MainTabView.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTest>
#include <QTranslator>

namespace {

// At 150 ms an answer, 60 linked pages add up to 9 s of waiting, shared among the requests that
// run at once. That keeps a scan going long enough to be paused halfway.
constexpr int endToEndPages = 60;

}

// A person's first session: the new-site sheet asks for a site, the scan starts from the window,
// its progress moves, it is paused and continued and finishes; after quitting, the next run
// brings back the site, its settings and the selection.
TEST_F(AppGuiFixture, EndToEndScanPauseContinueAndRestart)
{
    ScriptedHttpServer server;
    serveLinkedPages(server, QStringLiteral("Fixture"), endToEndPages, std::chrono::milliseconds(150),
        [](int i) { return QStringLiteral("<title>Page %1</title>").arg(i); });
    ASSERT_TRUE(server.start());

    TrvlnDocument* document = launchWithNewSite(server.url("/"), QStringLiteral("Fixture"));
    ASSERT_NE(document, nullptr);
    TrvlnAppDelegate& first = *delegate;
    KstvConfigManager& manager = document->configManager();
    ASSERT_EQ(manager.getNameForCurrentSite(), "Fixture");
    EXPECT_EQ(document->window()->windowTitle(), "Fixture");
    // The test only fills in the form and calls no save of its own; the second run must still read
    // 17 back.
    manager.form().setText("timeoutField", "17");

    auto* go = document->window()->findChild<QAction*>("goAction");
    ASSERT_NE(go, nullptr);
    go->trigger();
    v7MainTabView& tabs = document->mainTabView();
    EXPECT_EQ(tabs.tabInView(), MainPane::Scanning);
    ASSERT_TRUE(
        TestSupport::waitUntil([&] { return !tabs.linksCheckedLabel()->text().isEmpty(); }, std::chrono::seconds(60)));
    // The first text alone would not show movement, so it is kept and the test waits for a
    // different one.
    const QString early = tabs.linksCheckedLabel()->text();
    ASSERT_TRUE(
        TestSupport::waitUntil([&] { return tabs.linksCheckedLabel()->text() != early; }, std::chrono::seconds(60)))
        << early.toStdString();

    // The same button starts, pauses and continues, so the test stops here unless a click would
    // mean pause.
    ASSERT_EQ(tabs.goButton()->text(), "Pause");
    QTest::mouseClick(tabs.goButton(), Qt::LeftButton);
    EXPECT_TRUE(document->hub().isPaused());
    EXPECT_EQ(tabs.goButton()->text(), "Continue");
    EXPECT_EQ(tabs.operationLabel()->text(), "Scan paused");
    // The paused scan belongs to its site: with another site current the button reads "Go";
    // back on the scanned site it reads "Continue" again.
    const QString fixtureId = manager.getIDForCurrentSite();
    // The added site becomes the current one, which is why the scanned site's ID is taken
    // beforehand.
    ASSERT_FALSE(document->siteActions().newURL("https://other.test/", "Other").isEmpty());
    EXPECT_EQ(manager.getNameForCurrentSite(), "Other");
    EXPECT_EQ(tabs.goButton()->text(), "Go");
    ASSERT_TRUE(manager.selectSiteWithID(fixtureId));
    EXPECT_EQ(tabs.goButton()->text(), "Continue");
    tabs.showScanning();
    QTest::mouseClick(tabs.goButton(), Qt::LeftButton);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return document->hub().runState() == ScanRunState::Finished; }));
    const int records = int(document->hub().getCount());
    // Each linked page points back home, but home counts once: 60 + 1 = 61. The label must then
    // read "61 of 61 links checked", as one arg call fills both %1 places.
    EXPECT_EQ(records, endToEndPages + 1);
    EXPECT_EQ(tabs.linksCheckedLabel()->text(), QStringLiteral("%1 of %1 links checked").arg(records));
    // The status bar shows the same count as the scanning pane.
    EXPECT_TRUE(document->window()->statusBar()->currentMessage().startsWith(tabs.linksCheckedLabel()->text()))
        << document->window()->statusBar()->currentMessage().toStdString();
    EXPECT_EQ(tabs.goButton()->text(), "Go");
    EXPECT_EQ(tabs.operationLabel()->text(), "Scan finished");
    EXPECT_EQ(tabs.progressBar()->value(), tabs.progressBar()->maximum());

    // When the variable is unset or empty the picture is skipped; otherwise its value is the path
    // the picture is saved to.
    const QByteArray screenshot = qgetenv("TARVELIN_SCREENSHOT");
    if (!screenshot.isEmpty()) {
        // The sites pane with its folder table, the path bar and the status bar's counts.
        document->paneActions().showSites();
        document->paneActions().openFolderView();
        document->window()->resize(1000, 640);
        TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(300));
        EXPECT_TRUE(document->window()->grab().save(QString::fromLocal8Bit(screenshot)));
    }

    // Quitting comes before the restart, so what the second run shows has to come from what the
    // first one stored. The document and manager of the first run are not used beyond this point.
    first.applicationShouldTerminate();
    restart();

    TrvlnAppDelegate& second = makeDelegate(true);
    second.applicationDidFinishLaunching();
    ASSERT_EQ(second.documents().size(), 1);
    TrvlnDocument* again = second.documents().first();
    EXPECT_EQ(again->configManager().getNameForCurrentSite(), "Fixture");
    EXPECT_EQ(again->configManager().getStartingUrlForCurrentSite(), server.url("/"));
    EXPECT_EQ(again->configManager().form().integerValue("timeoutField"), 17);
    EXPECT_EQ(again->window()->windowTitle(), "Fixture");
    // The finished state of the last scan is not carried over, and reopening the window starts no
    // scan.
    EXPECT_EQ(again->hub().runState(), ScanRunState::Idle);
}

namespace {

// The scan button's titles in another language.
class GoTitleTranslator final : public QTranslator {
public:
    QString translate(const char* context, const char* sourceText, const char*, int) const override
    {
        // An empty result tells Qt that this translator has no entry, so texts of other tables,
        // and other texts of this one, keep their source wording.
        if (QString::fromUtf8(context) != Localiser::mainTable)
            return {};
        const QString text = QString::fromUtf8(sourceText);
        if (text == QLatin1String("Go"))
            return QStringLiteral("Los");
        if (text == QLatin1String("Pause"))
            return QStringLiteral("Anhalten");
        if (text == QLatin1String("Continue"))
            return QStringLiteral("Weiter");
        return {};
    }
    // No translation file is loaded, so the base class would answer true, and installTranslator
    // sends its language change event only for a translator that is not empty.
    bool isEmpty() const override { return false; }
};

}

// With the button's titles translated the window still knows a scan runs: the button pauses and
// continues it, leaving the scanning pane pauses it, and the site actions see it running.
TEST_F(AppGuiFixture, LocalisedGoTitleStillPausesAndContinues)
{
    ScriptedHttpServer server;
    serveLinkedPages(server, QStringLiteral("Fixture"), endToEndPages, std::chrono::milliseconds(150),
        [](int i) { return QStringLiteral("<title>Page %1</title>").arg(i); });
    ASSERT_TRUE(server.start());
    GoTitleTranslator translator;
    QCoreApplication::installTranslator(&translator);
    // Runs on every way out, including a failed ASSERT, so later tests in the process see the
    // plain titles. Being declared after the translator, the guard acts before the translator is
    // destroyed.
    const auto removeTranslator = qScopeGuard([&translator] { QCoreApplication::removeTranslator(&translator); });

    TrvlnDocument* document = launchWithNewSite(server.url("/"), QStringLiteral("Fixture"));
    ASSERT_NE(document, nullptr);
    v7MainTabView& tabs = document->mainTabView();
    EXPECT_EQ(tabs.goButton()->text(), "Los");
    auto* go = document->window()->findChild<QAction*>("goAction");
    ASSERT_NE(go, nullptr);
    go->trigger();
    // A scan passes through a starting state first, so the titles are compared only once it is
    // running.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return document->hub().runState() == ScanRunState::Running; }));
    EXPECT_EQ(tabs.goButton()->text(), "Anhalten");
    EXPECT_EQ(go->text(), "Anhalten");
    EXPECT_TRUE(document->crawlControl().isScanning());

    QTest::mouseClick(tabs.goButton(), Qt::LeftButton);
    EXPECT_TRUE(document->hub().isPaused());
    // A paused scan does not count as scanning for the site actions, although it can still be
    // continued.
    EXPECT_FALSE(document->crawlControl().isScanning());
    EXPECT_EQ(tabs.goButton()->text(), "Weiter");

    QTest::mouseClick(tabs.goButton(), Qt::LeftButton);
    EXPECT_EQ(document->hub().runState(), ScanRunState::Running);
    EXPECT_EQ(tabs.goButton()->text(), "Anhalten");
    tabs.showSites();
    EXPECT_TRUE(document->hub().isPaused()) << "leaving the scanning pane pauses the scan";
    EXPECT_EQ(tabs.goButton()->text(), "Weiter");
}
