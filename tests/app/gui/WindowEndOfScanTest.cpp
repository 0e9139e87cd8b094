#include "AppGuiFixture.h"

#include "FixtureSite.h"

#include "app/gui/WindowCrawlControl.h"
#include "crawl/ZozoRidazavHub.h"
#include "platform/Workspace.h"
#include "sites/KstvConfigManager.h"
#include "sites/KstvSettingsForm.h"
#include "views/QBPieChartView.h"
#include "views/links/LinkResultsPane.h"
#include "views/panes/v7TasksView.h"
#include "views/window/controls/KstvMainToolbar.h"
#include "views/window/core/KstvWebPages.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTableView>
#include <QTimer>

namespace {

constexpr int sitePages = 6;

class WindowEndOfScanTest : public AppGuiFixture {
protected:
    WindowEndOfScanTest()
    {
        m_previousOpener = Workspace::setOpener([this](const QUrl& url) {
            opened.append(url);
            return true;
        });
    }
    ~WindowEndOfScanTest() override { Workspace::setOpener(m_previousOpener); }

    TrvlnDocument* launchFixtureSite()
    {
        serveLinkedPages(server, QStringLiteral("Fixture"), sitePages, std::chrono::milliseconds(20),
            [](int i) { return QStringLiteral("<title>Page %1</title>").arg(i); });
        EXPECT_TRUE(server.start());
        TrvlnDocument* document = launchWithNewSite(server.url("/"), QStringLiteral("Fixture"));
        if (document) {
            document->siteManagerUi().alertAnswerer = [this](const KstvAlert& alert) {
                said.append(alert.message + u' ' + alert.informativeText);
                return alert.defaultButton;
            };
        }
        return document;
    }

    ScriptedHttpServer server;
    QList<QUrl> opened;
    /// Every alert and message box the window showed.
    QStringList said;

private:
    Workspace::Opener m_previousOpener;
};

/// Closes every dialog the window opens, modal or not, and notes what message boxes said.
class DialogCloser {
public:
    explicit DialogCloser(QStringList& said)
        : m_said(said)
    {
        m_timer.setInterval(20);
        m_timer.callOnTimeout([this] { closeAll(); });
        m_timer.start();
    }
    void closeAll()
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QDialog*>(widget);
            if (!dialog || !dialog->isVisible())
                continue;
            if (auto* box = qobject_cast<QMessageBox*>(dialog))
                m_said.append(box->text() + u' ' + box->informativeText());
            dialog->reject();
        }
    }

private:
    QStringList& m_said;
    QTimer m_timer;
};

void collectActions(QMenu* menu, QList<QAction*>& actions)
{
    // Menus set their items' states as they open.
    Q_EMIT menu->aboutToShow();
    for (QAction* action : menu->actions()) {
        if (action->menu())
            collectActions(action->menu(), actions);
        else if (!action->isSeparator())
            actions.append(action);
    }
}

}

// A scan ends on the pane of its finish action without a click: the results choice after a plain
// scan, with the links chart of the scan drawn there; the page-search pane after a page search.
TEST_F(WindowEndOfScanTest, ScanLandsOnItsResultsPane)
{
    TrvlnDocument* document = launchFixtureSite();
    ASSERT_NE(document, nullptr);
    struct Case {
        const char* name;
        FinishAction action;
        MainPane pane;
    };
    const Case cases[] = {
        { "plain scan", FinishAction::PlainScan, MainPane::ResultsChoice },
        { "page search", FinishAction::PageSearch, MainPane::Sitemap },
    };
    for (const Case& c : cases) {
        document->configManager().form().setText(QStringLiteral("filterSitemapByTerm"), QStringLiteral("Page 3"));
        document->mainTabView().showScanning();
        document->crawlControl().startNewScan(c.action);
        ASSERT_TRUE(TestSupport::waitUntil([&] { return document->hub().runState() == ScanRunState::Finished; }))
            << c.name;
        EXPECT_TRUE(TestSupport::waitUntil([&] { return document->mainTabView().tabInView() == c.pane; }))
            << c.name << ": on pane " << int(document->mainTabView().tabInView().value_or(MainPane {}));
        const QList<float> shares = document->tasksView()->linksPieChart()->chart()->getCurrentPercentages();
        ASSERT_EQ(shares.size(), 3) << c.name;
        EXPECT_FLOAT_EQ(shares[0], 0.0f) << c.name << ": nothing is bad";
        EXPECT_FLOAT_EQ(shares[2], 100.0f) << c.name;
    }
    EXPECT_EQ(document->hub().getCount(), sitePages + 1);
}

// Every command of the window's menus and toolbar, tried after a scan from the link results,
// leads somewhere: none says that it is not available, and what is not built does not show.
TEST_F(WindowEndOfScanTest, NoCommandLeadsToNotAvailableYet)
{
    TrvlnDocument* document = launchFixtureSite();
    ASSERT_NE(document, nullptr);
    document->window()->findChild<QAction*>("goAction")->trigger();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return document->hub().runState() == ScanRunState::Finished; }));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return document->mainTabView().tabInView() == MainPane::ResultsChoice; }));

    // The task list shows no row or tool that leads nowhere.
    v7TasksView* tasks = document->tasksView();
    EXPECT_FALSE(tasks->toolsTableView()->isVisible());
    for (TaskListRows::Task hidden : { TaskListRows::Task::Sitemap, TaskListRows::Task::Actions,
             TaskListRows::Task::Orphans, TaskListRows::Task::Reporting })
        EXPECT_TRUE(tasks->tasksTableView()->isRowHidden(int(hidden))) << int(hidden);
    EXPECT_FALSE(tasks->tasksTableView()->isRowHidden(int(TaskListRows::Task::Links)));

    // The toolbar's exports are the link views' own, enabled where one is in front.
    KstvMainToolbar* toolbar = document->mainToolbar();
    for (const char* unbuilt : { "myPrintItemIdentifier", "prefsItemIdentifier", "exportXMLItemIdentifier" })
        EXPECT_EQ(toolbar->actionFor(QString::fromLatin1(unbuilt)), nullptr) << unbuilt;
    toolbar->setArrangement(KstvToolbarItems::allowedIdentifiers(toolbar->identifier()));
    EXPECT_FALSE(toolbar->actionFor("exportCSVItemIdentifier")->isEnabled()) << "on the results choice";
    document->mainTabView().showResultsLinks();
    EXPECT_TRUE(toolbar->actionFor("exportCSVItemIdentifier")->isEnabled());
    EXPECT_TRUE(toolbar->actionFor("exportHTMLItemIdentifier")->isEnabled());

    // Trace Connection needs a record.
    QAction* trace = document->window()->findChild<QAction*>("traceConnectionAction");
    QList<QAction*> actions;
    for (QAction* menu : document->window()->menuBar()->actions()) {
        if (menu->menu())
            collectActions(menu->menu(), actions);
    }
    EXPECT_FALSE(trace->isEnabled()) << "nothing selected";
    ASSERT_TRUE(document->linkResultsPane().selectRecord(document->hub().urlAt(1)));
    actions.clear();
    for (QAction* menu : document->window()->menuBar()->actions()) {
        if (menu->menu())
            collectActions(menu->menu(), actions);
    }
    EXPECT_TRUE(trace->isEnabled()) << "a link selected";

    // Leaving the window, quitting, starting a new scan or deleting the site the walk works on
    // are not for this walk.
    const QStringList skipped { "New Window", "Close Window", "Quit", "Go", "Delete Site…" };
    actions.append(toolbar->actions());
    DialogCloser closer(said);
    int tried = 0;
    for (QAction* action : std::as_const(actions)) {
        if (!action->isVisible() || !action->isEnabled() || action->isSeparator() || action->text().isEmpty()
            || skipped.contains(action->text()))
            continue;
        document->mainTabView().showResultsLinks();
        action->trigger();
        closer.closeAll();
        QCoreApplication::processEvents();
        ++tried;
    }
    EXPECT_GE(tried, 25);
    for (const QString& text : std::as_const(said)) {
        EXPECT_FALSE(text.contains(QLatin1String("Not available yet"), Qt::CaseInsensitive)) << text.toStdString();
        EXPECT_FALSE(text.contains(QLatin1String("not available in this version"), Qt::CaseInsensitive))
            << text.toStdString();
    }
}

// The Help menu's support page is the maker's support page, the one the context help names.
TEST_F(WindowEndOfScanTest, HelpMenuPagesComeFromOnePlace)
{
    TrvlnDocument* document = launchFixtureSite();
    ASSERT_NE(document, nullptr);
    struct Case {
        const char* action;
        KstvWebPages::Page page;
    };
    for (const Case& c : { Case { "supportAction", KstvWebPages::Page::Support },
             Case { "productHomeAction", KstvWebPages::Page::ProductHome } }) {
        opened.clear();
        QAction* action = document->window()->findChild<QAction*>(QString::fromLatin1(c.action));
        ASSERT_NE(action, nullptr) << c.action;
        action->trigger();
        ASSERT_EQ(opened.size(), 1) << c.action;
        EXPECT_EQ(opened.first(), KstvWebPages::url(c.page)) << c.action;
    }
    EXPECT_EQ(KstvWebPages::url(KstvWebPages::Page::Support).path(), "/mac/tarvelin/support.html");
}
