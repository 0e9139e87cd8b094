#include "AppGuiFixture.h"

#include "sites/KstvConfigManager.h"
#include "sites/KstvSiteActions.h"
#include "sites/KstvSitesListModel.h"
#include "sites/gui/KstvSitesPane.h"
#include "sites/gui/QBViewBasedTableView.h"
#include "sites/gui/TarvelinSitesTableRow.h"

#include <QApplication>
#include <QLineEdit>
#include <QToolButton>

namespace {

// The row view of a window's table that shows the site of that name; null when none does.
TarvelinSitesTableRow* rowNamed(TrvlnDocument& document, const QString& name)
{
    QBViewBasedTableView* table = document.sitesPane().sitesTable();
    for (qint64 row = 0; row < table->rowViewCount(); ++row) {
        TarvelinSitesTableRow* view = table->rowAtIndex(row);
        if (view && view->name()->text() == name)
            return view;
    }
    return nullptr;
}

// Two windows over the sites "Beta" and "Gamma", the first showing Beta, the second Gamma.
class TwoWindowsTest : public AppGuiFixture {
protected:
    std::pair<TrvlnDocument*, TrvlnDocument*> openTwoWindows()
    {
        storeSites({ site("20240101-000001", "Beta"), site("20240101-000002", "Gamma") });
        TrvlnAppDelegate& launched = makeDelegate();
        launched.applicationDidFinishLaunching();
        TrvlnDocument* first = launched.documents().first();
        TrvlnDocument* second = launched.openUntitledDocument();
        EXPECT_TRUE(first->configManager().selectSiteWithID("20240101-000001"));
        EXPECT_TRUE(second->configManager().selectSiteWithID("20240101-000002"));
        return { first, second };
    }
};

}

// A site added in one window moves the rows of the other: that window's table follows, its
// current site stays the same site, and a row control made before the change still acts on the
// site it shows.
TEST_F(TwoWindowsTest, SecondWindowFollowsTheSharedSites)
{
    const auto [first, second] = openTwoWindows();
    first->sitesPane().sitesTable()->refresh();
    TarvelinSitesTableRow* gammaBefore = rowNamed(*first, "Gamma");
    ASSERT_NE(gammaBefore, nullptr);
    const QPointer<QToolButton> staleButton = gammaBefore->mainButton();

    // "Alpha" sorts first, so every row of the first window moves down by one.
    ASSERT_FALSE(second->siteActions().newURL("https://alpha.test/", "Alpha").isEmpty());
    ASSERT_TRUE(TestSupport::waitUntil([&] { return rowNamed(*first, "Alpha") != nullptr; }));
    EXPECT_EQ(first->sitesList().rowCount(), 3);
    EXPECT_EQ(first->configManager().getIDForCurrentSite(), "20240101-000001");
    EXPECT_EQ(first->configManager().getNameForCurrentSite(), "Beta");

    // A click on Gamma's row (made before or after the rebuild) makes Gamma current.
    TarvelinSitesTableRow* gamma = rowNamed(*first, "Gamma");
    ASSERT_NE(gamma, nullptr);
    (staleButton ? staleButton.data() : gamma->mainButton())->click();
    EXPECT_EQ(first->configManager().getNameForCurrentSite(), "Gamma");
}

// Quit writes every window's state before any window closes, so each window comes back with its
// own site.
TEST_F(TwoWindowsTest, QuitBringsBackEveryWindow)
{
    openTwoWindows();
    delegate->quitApplication();
    QApplication::processEvents();
    restart();
    TrvlnAppDelegate& again = makeDelegate();
    again.applicationDidFinishLaunching();
    QStringList shown;
    for (TrvlnDocument* document : again.documents())
        shown.append(document->configManager().getNameForCurrentSite());
    shown.sort();
    EXPECT_EQ(shown, QStringList({ "Beta", "Gamma" }));
}
