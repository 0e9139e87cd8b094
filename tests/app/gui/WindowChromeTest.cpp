/*
 * Tests the parts around the window's panes: toolbar, help offer, task list, pane switching, trace
 * sheet, alerts and help pages. A shared fixture serves a small site, launches a window on it and
 * replaces the two things that would need a person or a desktop: alerts are answered from a field,
 * and opened addresses are recorded. Tests set the answer before the step that raises an alert,
 * then read the recorded messages and addresses. Some run a real scan, while others call the step
 * under test directly on a window that has not scanned.
 */
#include "AppGuiFixture.h"

#include "FixtureSite.h"

#include "app/gui/WindowAdvice.h"
#include "crawl/CrawlEngine.h"
#include "crawl/HubScanFinishHost.h"
#include "crawl/ZozoRidazavHub.h"
#include "platform/Workspace.h"
#include "sites/KstvConfigManager.h"
#include "sites/KstvSettingsForm.h"
#include "sites/gui/KstvSettingsPane.h"
#include "views/links/LinkResultsPane.h"
#include "views/panes/TaskTableModel.h"
#include "views/panes/v7TasksView.h"
#include "views/window/controls/KstvHelpOfferPanel.h"
#include "views/window/controls/KstvMainToolbar.h"
#include "views/window/controls/KstvTraceSheet.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <mutex>

namespace {

// The home page comes on top of these, so a complete scan counts 12 + 1 = 13 records.
constexpr int chromeSitePages = 12;

/// Warnings Qt reports while it is installed.
class WarningCatcher {
public:
    // The list is static and outlives each catcher, so it is emptied here before the handler goes
    // in. The old handler is kept twice: in the member for restoring it, and in the static for the
    // handler function, which has no object to ask.
    WarningCatcher()
    {
        std::lock_guard lock(mutex());
        caught().clear();
        m_previous = qInstallMessageHandler(&WarningCatcher::handle);
        previous() = m_previous;
    }
    ~WarningCatcher() { qInstallMessageHandler(m_previous); }
    // Returns a copy made under the lock, as Qt may call the handler from other threads while the
    // test reads.
    static QStringList warnings()
    {
        std::lock_guard lock(mutex());
        return caught();
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        // The offscreen platform says what it cannot do (raise, size hints): not the window's.
        const bool platformNote = QByteArray(context.category ? context.category : "").startsWith("qt.qpa")
            || message.startsWith(QLatin1String("This plugin does not support"));
        // Debug, info and fatal messages are not recorded, only warnings and critical ones that
        // are not platform notes.
        if ((type == QtWarningMsg || type == QtCriticalMsg) && !platformNote) {
            std::lock_guard lock(mutex());
            // An entry reads "category: message". A missing category becomes an empty string,
            // because the context may carry a null pointer.
            caught().append(
                QStringLiteral("%1: %2").arg(QLatin1String(context.category ? context.category : ""), message));
        }
        // Messages are passed on whether or not they were recorded, so the test's output still
        // shows them. This happens outside the lock.
        if (previous())
            previous()(type, context, message);
    }
    // Qt takes a plain function as handler, so what it needs is held in function-local statics,
    // created on first use.
    static std::mutex& mutex()
    {
        static std::mutex m;
        return m;
    }
    static QStringList& caught()
    {
        static QStringList list;
        return list;
    }
    static QtMessageHandler& previous()
    {
        static QtMessageHandler handler = nullptr;
        return handler;
    }
    QtMessageHandler m_previous = nullptr;
};

/// Records the addresses the window asks the desktop to open instead of starting a browser.
class OpenedPages {
public:
    OpenedPages()
    {
        // The opener holds a pointer to this object, so the destructor has to put the old one
        // back. Returning true reports the address as opened.
        m_previous = Workspace::setOpener([this](const QUrl& url) {
            urls.append(url);
            return true;
        });
    }
    ~OpenedPages() { Workspace::setOpener(m_previous); }
    QList<QUrl> urls;

private:
    Workspace::Opener m_previous;
};

// Fixture for a window on a served site whose alerts and opened addresses are under the test's
// control. It starts no scan by itself, and it keeps the server as a member so that it outlives
// the test body.
class WindowChromeTest : public AppGuiFixture {
protected:
    // Returns null when the launch fails, so callers assert the result before using it. The delay
    // of 120 ms per page keeps a scan going long enough for a test to see it running and pause it.
    TrvlnDocument* launchScannable()
    {
        serveLinkedPages(server, QStringLiteral("Fixture"), chromeSitePages, std::chrono::milliseconds(120), [](int i) {
            return QStringLiteral("<title>Page %1</title><meta name=\"description\" content=\"Page "
                                  "number %1 of the fixture site, described at some length.\">")
                .arg(i);
        });
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and do
        // not compile in a function that returns one.
        EXPECT_TRUE(server.start());
        TrvlnDocument* document = launchWithNewSite(server.url("/"), QStringLiteral("Fixture"));
        if (document) {
            // The field is read when the alert comes up, not now, so a test can change its answer
            // between two steps.
            document->siteManagerUi().alertAnswerer = [this](const KstvAlert& alert) {
                alerts.append(alert.message);
                return answer >= 0 ? answer : alert.defaultButton;
            };
        }
        return document;
    }

    // Gives false if the scan has not finished when the wait runs out. For a repeat scan the state
    // starts out as Finished, so the wait relies on the action having moved it on before
    // returning.
    bool scanToTheEnd(TrvlnDocument& document)
    {
        document.window()->findChild<QAction*>("goAction")->trigger();
        return TestSupport::waitUntil([&] { return document.hub().runState() == ScanRunState::Finished; });
    }

    ScriptedHttpServer server;
    OpenedPages opened;
    // Messages in the order they were raised. They add up over a test, so a check for no alert
    // needs the list cleared first.
    QStringList alerts;
    /// The button index every alert gets; -1: its default.
    int answer = -1;
};

}

// The toolbar shows the person's saved arrangement without the retired items, and "Re-check bad
// links" is off before a scan and while it runs, on once it is paused or finished.
TEST_F(WindowChromeTest, ToolbarFollowsTheRunState)
{
    // Stored before the launch, so the window finds it when it builds its toolbar. Of the three
    // items the graph export is a retired one, which leaves two.
    defaults->set(TrvlnDocument::toolbarArrangementKey,
        QVariantList { "addItemIdentifier", "exportGraphItemIdentifier", "refreshItemIdentifier" });
    TrvlnDocument* document = launchScannable();
    ASSERT_NE(document, nullptr);
    KstvMainToolbar* toolbar = document->mainToolbar();
    ASSERT_NE(toolbar, nullptr);
    EXPECT_EQ(toolbar->arrangement(), QStringList({ "addItemIdentifier", "refreshItemIdentifier" }));
    QAction* recheck = toolbar->actionFor("refreshItemIdentifier");
    ASSERT_NE(recheck, nullptr);
    EXPECT_FALSE(recheck->isEnabled()) << "before any scan";

    document->window()->findChild<QAction*>("goAction")->trigger();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return document->hub().runState() == ScanRunState::Running; }));
    EXPECT_FALSE(recheck->isEnabled()) << "while the scan runs";
    QTest::mouseClick(document->mainTabView().goButton(), Qt::LeftButton);
    // Checked without a wait: the click itself must pause the scan, and the next click on the same
    // button resumes it.
    ASSERT_TRUE(document->hub().isPaused());
    EXPECT_TRUE(recheck->isEnabled()) << "paused";
    QTest::mouseClick(document->mainTabView().goButton(), Qt::LeftButton);
    EXPECT_FALSE(recheck->isEnabled()) << "running again";
    ASSERT_TRUE(TestSupport::waitUntil([&] { return document->hub().runState() == ScanRunState::Finished; }));
    EXPECT_TRUE(recheck->isEnabled()) << "finished";

    // A new arrangement from the customisation dialog is remembered.
    toolbar->setArrangement(KstvToolbarItems::defaultIdentifiers(toolbar->identifier()));
    // The signal is emitted by hand in place of the dialog. The nine default items then replace
    // the saved arrangement.
    Q_EMIT toolbar->arrangementChanged(toolbar->arrangement());
    EXPECT_EQ(defaults->array(TrvlnDocument::toolbarArrangementKey).size(), 9);
    EXPECT_EQ(toolbar->actions().first()->text(), "Add site");
}

// After a scan of a site with nothing failing: help is offered once, about five seconds later,
// and not after the next scan; the task list shows the scan; every pane of the window can be
// selected and shows its content without a warning; the trace of a link shows in its sheet.
TEST_F(WindowChromeTest, AfterAScanEveryPaneWorks)
{
    TrvlnDocument* document = launchScannable();
    ASSERT_NE(document, nullptr);
    v7MainTabView& tabs = document->mainTabView();
    ASSERT_TRUE(scanToTheEnd(*document));
    EXPECT_EQ(document->hub().getCount(), chromeSitePages + 1);
    EXPECT_TRUE(document->advice().isHelpOfferPending());
    // The panel may not exist yet while the offer is pending, hence the null test inside the wait.
    ASSERT_TRUE(TestSupport::waitUntil([&] {
        KstvHelpOfferPanel* panel = document->advice().helpOfferPanel();
        return panel && panel->isVisible();
    }));
    // Set before any button of the panel is clicked, so showing the offer is enough to use it up.
    EXPECT_TRUE(defaults->boolean("needNoHelp"));
    QTest::mouseClick(document->advice().helpOfferPanel()->helpButton(), Qt::LeftButton);
    ASSERT_FALSE(opened.urls.isEmpty());
    EXPECT_TRUE(opened.urls.last().isLocalFile() || opened.urls.last().scheme() == "https");

    // The results choice shows the scan of this site.
    tabs.showResultsChoice();
    v7TasksView* tasks = document->tasksView();
    ASSERT_EQ(tabs.currentWidget(), tasks);
    TaskTableModel* model = tasks->tasksModel();
    // arg() replaces both %1 marks with the same number, giving "Available (13 links on 13 pages,
    // 0 bad)".
    EXPECT_EQ(model->text(0, TaskTableModel::Availability),
        QStringLiteral("Available (%1 links on %1 pages, 0 bad)").arg(chromeSitePages + 1));
    EXPECT_TRUE(model->lampLit(0));
    EXPECT_EQ(model->text(3, TaskTableModel::Availability), "Switched off in Settings / Options");
    EXPECT_EQ(model->text(7, TaskTableModel::Availability), "Not applicable to http site");

    // Saves a picture of the task list only when the variable names a file. Otherwise this block
    // does nothing.
    const QByteArray screenshot = qgetenv("TARVELIN_TASKS_SCREENSHOT");
    if (!screenshot.isEmpty()) {
        document->window()->resize(1100, 640);
        // The condition is never true, so this just spends 300 ms after the resize, and the false
        // result is expected.
        TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(300));
        EXPECT_TRUE(document->window()->grab().save(QString::fromLocal8Bit(screenshot)));
    }

    {
        // Lives only in this block, so warnings from the launch and the scan do not count against
        // the panes.
        WarningCatcher catcher;
        const QList<std::pair<MainPane, void (v7MainTabView::*)()>> panes {
            { MainPane::Sites, &v7MainTabView::showSites },
            { MainPane::Summary, &v7MainTabView::showSummary },
            { MainPane::Settings, &v7MainTabView::showSettings },
            { MainPane::ResultsChoice, &v7MainTabView::showResultsChoice },
            { MainPane::Scanning, &v7MainTabView::showScanning },
            { MainPane::LinkResults, &v7MainTabView::showResultsLinks },
            { MainPane::Sitemap, &v7MainTabView::showResultsSitemap },
            { MainPane::Seo, &v7MainTabView::showResultsSEO },
            { MainPane::Spelling, &v7MainTabView::showResultsSpelling },
            { MainPane::Orphans, &v7MainTabView::showResultsOrphans },
            { MainPane::InsecureContent, &v7MainTabView::showResultsRogue },
        };
        // A pane added to the window without a row in this table fails here instead of going
        // untested.
        ASSERT_EQ(std::size_t(panes.size()), allMainPanes.size());
        for (const auto& [which, show] : panes) {
            const std::string identifier = mainPaneIdentifier(which).toStdString();
            (tabs.*show)();
            // Lets pending layout and paint events run, so that warnings they cause are caught
            // before the checks.
            QCoreApplication::processEvents();
            EXPECT_EQ(tabs.tabInView(), which);
            QWidget* pane = tabs.currentWidget();
            ASSERT_NE(pane, nullptr) << identifier;
            EXPECT_TRUE(pane->isVisible()) << identifier;
            EXPECT_FALSE(pane->size().isEmpty()) << identifier;
            // A pane that is itself a label counts as filled when it has text. Any other pane
            // needs at least one direct child widget.
            const auto* label = qobject_cast<QLabel*>(pane);
            const bool content = (label && !label->text().isEmpty())
                || !pane->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty();
            EXPECT_TRUE(content) << identifier;
        }
        tabs.showResultsLinks();
        EXPECT_GE(document->linkResultsPane().model(LinkResultsPane::View::ByLink)->rowCount(), chromeSitePages + 1);
        EXPECT_TRUE(WarningCatcher::warnings().isEmpty()) << WarningCatcher::warnings().join('\n').toStdString();
    }

    QTableView* table = tasks->tasksTableView();
    EXPECT_TRUE(table->isRowHidden(8)) << "no reports in this version";

    // The trace of the selected link, from the Scan menu.
    tabs.showResultsLinks();
    // The trace action works on the selected link, so the selection has to succeed first.
    ASSERT_TRUE(document->linkResultsPane().selectRecord(document->hub().urlAt(1)));
    document->window()->findChild<QAction*>("traceConnectionAction")->trigger();
    KstvTraceSheet* trace = document->traceSheet();
    ASSERT_TRUE(trace->isVisible());
    // The text arrives after the sheet opens. 200 is the HTTP status of a successful answer.
    EXPECT_TRUE(TestSupport::waitUntil([&] { return trace->traceView()->toPlainText().contains("200"); }))
        << trace->traceView()->toPlainText().toStdString();
    QTest::mouseClick(trace->okButton(), Qt::LeftButton);

    // The next scan offers no help.
    document->advice().helpOfferPanel()->hide();
    ASSERT_TRUE(scanToTheEnd(*document));
    EXPECT_FALSE(document->advice().isHelpOfferPending());
    EXPECT_FALSE(document->advice().helpOfferPanel()->isVisible());
}

// The alert about http links on an https site: "Yes" leaves the window on the insecure content
// and makes the end-of-scan step show it; switched off, or for an unattended scan, no alert.
TEST_F(WindowChromeTest, InsecureContentAlert)
{
    TrvlnDocument* document = launchScannable();
    ASSERT_NE(document, nullptr);
    ZozoRidazavHub& hub = document->hub();
    // Built directly on the window's hub, so the alert step can run without an https site or a
    // finished scan.
    HubScanFinishHost finish(hub, document->engine().scheduler());

    answer = 0;
    finish.alertToRogueHttp();
    EXPECT_EQ(alerts, QStringList { "Links found to http site" });
    EXPECT_EQ(hub.actionWhenFinished(), FinishAction::ShowInsecureContent);
    // The pane change may come after the call has returned, so it is waited for.
    EXPECT_TRUE(
        TestSupport::waitUntil([&] { return document->mainTabView().tabInView() == MainPane::InsecureContent; }));
    // The link views offer the "http: links" filter from then on, left unselected.
    QComboBox* filter = document->linkResultsPane().filterPopUp();
    // findText gives -1 when the entry is missing.
    EXPECT_GE(filter->findText(QStringLiteral("http: links")), 0);
    EXPECT_NE(filter->currentText(), QStringLiteral("http: links"));

    struct Case {
        const char* name;
        bool alertOn;
        FinishAction action;
    };
    // Each case has one reason to stay quiet: the first has the setting off with a plain scan, the
    // second has it on but an unattended finish action.
    for (const Case& c : { Case { "switched off", false, FinishAction::PlainScan },
             Case { "unattended", true, FinishAction::EndOfScanActions } }) {
        alerts.clear();
        defaults->set("alertRogueHttp", c.alertOn);
        hub.setActionWhenFinished(c.action);
        finish.alertToRogueHttp();
        EXPECT_TRUE(alerts.isEmpty()) << c.name;
        // The answer is still "Yes", so an alert that slipped through would also show up here as a
        // changed action.
        EXPECT_EQ(hub.actionWhenFinished(), c.action) << c.name;
    }
}

// Switching authentication on warns first: "Cancel" leaves it off, "Continue" on; switching it
// off raises no alert.
TEST_F(WindowChromeTest, AuthenticationWarning)
{
    TrvlnDocument* document = launchScannable();
    ASSERT_NE(document, nullptr);
    document->mainTabView().showSettings();
    auto* box = qobject_cast<QAbstractButton*>(document->settingsPane()->controlWidget("attemptAuthenticate"));
    ASSERT_NE(box, nullptr);
    KstvSettingsForm& form = document->configManager().form();
    // Button numbers belong to the alert: 0 is "Cancel" here, while it was "Yes" in the http link
    // alert.
    answer = 0;
    box->click();
    EXPECT_EQ(alerts, QStringList { "Warning - Authentication" });
    // A click checks the box by itself, so cancelling has to uncheck it again as well as leave the
    // setting off.
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(form.isOn("attemptAuthenticate"));
    answer = 1;
    box->click();
    EXPECT_TRUE(box->isChecked());
    EXPECT_TRUE(form.isOn("attemptAuthenticate"));
    // Drops the warnings from switching on, so that the list shows only what switching off raises.
    alerts.clear();
    box->click();
    EXPECT_TRUE(alerts.isEmpty());
    EXPECT_FALSE(form.isOn("attemptAuthenticate"));
}

// The support-contract panel opens the contract page only for "Find out more"; the help book
// opens the page of the pane in view.
TEST_F(WindowChromeTest, SupportContractAndHelpPages)
{
    TrvlnDocument* document = launchScannable();
    ASSERT_NE(document, nullptr);
    QAction* contract = document->window()->findChild<QAction*>("supportContractAction");
    ASSERT_NE(contract, nullptr);
    answer = 0;
    contract->trigger();
    EXPECT_EQ(alerts, QStringList { "Support contract" });
    EXPECT_TRUE(opened.urls.isEmpty());
    answer = 1;
    contract->trigger();
    // Exactly one address after two triggers: the first answer opened nothing.
    ASSERT_EQ(opened.urls.size(), 1);
    EXPECT_EQ(opened.urls.first().path(), "/mac/tarvelin/support-contract.html");

    // Points the help lookup at the source tree, so the page opens as a local file wherever the
    // test is run.
    document->advice().setHelpFolders({ QStringLiteral(TARVELIN_SOURCE_DIR "/src/app/gui/help") });
    document->mainTabView().showResultsChoice();
    document->window()->findChild<QAction*>("helpBookAction")->trigger();
    ASSERT_EQ(opened.urls.size(), 2);
    EXPECT_TRUE(opened.urls.last().isLocalFile());
    // The results choice was brought into view just before, and results.html is its page.
    EXPECT_TRUE(opened.urls.last().toLocalFile().endsWith("/results.html"))
        << opened.urls.last().toString().toStdString();
}
