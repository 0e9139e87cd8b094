#include "LinkScanFixture.h"
#include "TestSupport.h"

#include "model/KstvLinkInstance.h"
#include "views/links/ByLinkModel.h"
#include "views/links/LinkResultsModel.h"
#include "views/links/LinkResultsPane.h"
#include "views/widgets/ResultTreeView.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using View = LinkResultsPane::View;

struct PaneSite {
    LinkScanFixture scan;
    KstvUrl* home = scan.record(QStringLiteral("http://e.com/"), QStringLiteral("200 OK"));
    KstvUrl* about = scan.record(QStringLiteral("http://e.com/about"), QStringLiteral("200 OK"));
    KstvUrl* missing = scan.record(QStringLiteral("http://e.com/missing"), QStringLiteral("404 Not Found"));
    KstvUrl* broken = scan.record(QStringLiteral("http://e.com/broken.pdf"), QStringLiteral("500 Server Error"));
    KstvLinkInstance* a = scan.link(home, about, QStringLiteral("About us"));
    KstvLinkInstance* b = scan.link(home, missing, QStringLiteral("Spring sale"));
    KstvLinkInstance* c = scan.link(about, missing, QStringLiteral("Archive"));
    KstvLinkInstance* d = scan.link(about, broken, QStringLiteral("Brochure"));
    ScanStoreOccurrences occurrences = scan.occurrences();
};

int topRows(LinkResultsPane& pane, View view) { return pane.model(view)->rowCount(); }

}

// The pane lists the scan in every view; typing narrows the view in front, and each other view
// when it comes forward.
TEST(LinkResultsPane, TypingASearchNarrowsEachView)
{
    PaneSite site;
    site.scan.defaults.set(QStringLiteral("displayLabels"), true);
    LinkResultsPane pane(site.scan.defaults);
    pane.resize(900, 500);
    pane.show();
    pane.setResults(site.scan.records, { site.home, site.about }, &site.occurrences);
    EXPECT_EQ(topRows(pane, View::ByLink), 4);
    EXPECT_EQ(topRows(pane, View::ByPage), 2);
    EXPECT_EQ(topRows(pane, View::ByStatus), 3);
    EXPECT_EQ(topRows(pane, View::Flat), 4);

    QTest::keyClicks(pane.searchField(), QStringLiteral("missing"));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return topRows(pane, View::ByLink) == 1; }));
    pane.setFrontView(View::Flat);
    EXPECT_EQ(topRows(pane, View::Flat), 2);
    pane.setFrontView(View::ByPage);
    EXPECT_EQ(topRows(pane, View::ByPage), 2);

    pane.searchField()->clear();
    pane.badOnlyBox()->setChecked(true);
    EXPECT_EQ(topRows(pane, View::ByPage), 2);
    pane.setFrontView(View::ByStatus);
    EXPECT_EQ(topRows(pane, View::ByStatus), 2) << "the 404 and 500 groups";
    pane.filterPopUp()->setCurrentIndex(pane.filterPopUp()->findData(int(LinkFilterTag::PdfOnly)));
    EXPECT_EQ(topRows(pane, View::ByStatus), 1);

    pane.clear();
    EXPECT_EQ(topRows(pane, View::ByStatus), 0);
    EXPECT_TRUE(pane.searchField()->text().isEmpty());
    EXPECT_FALSE(pane.badOnlyBox()->isChecked());
    EXPECT_EQ(pane.filterPopUp()->currentData().toInt(), 0);

    // The next scan's results come unfiltered in every view.
    pane.setResults(site.scan.records, { site.home, site.about }, &site.occurrences);
    EXPECT_EQ(topRows(pane, View::ByLink), 4);
    EXPECT_EQ(topRows(pane, View::ByPage), 2);
    EXPECT_EQ(topRows(pane, View::ByStatus), 3);
    EXPECT_EQ(topRows(pane, View::Flat), 4);
}

// Copy and the commands act on the front view's selection.
TEST(LinkResultsPane, CopyAndMarkAsFixedTakeTheSelection)
{
    PaneSite site;
    LinkResultsPane pane(site.scan.defaults);
    pane.setResults(site.scan.records, { site.home, site.about }, &site.occurrences);
    pane.setFrontView(View::Flat);
    ResultTreeView* flat = pane.treeView(View::Flat);
    flat->selectionModel()->select(pane.model(View::Flat)->index(1, 0),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    pane.copySelection();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("http://e.com/missing"));

    flat->selectionModel()->select(
        pane.model(View::Flat)->index(3, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(pane.selectedRecords(), (QList<KstvUrl*> { site.missing, site.broken }));
}

// The flat view's export follows its hidden and moved columns and its search.
TEST(LinkResultsPane, FlatExportFollowsTheViewsColumns)
{
    PaneSite site;
    LinkResultsPane pane(site.scan.defaults);
    pane.setResults(site.scan.records, { site.home, site.about }, &site.occurrences);
    QHeaderView* header = pane.treeView(View::Flat)->header();
    for (int column = 0; column < header->count(); ++column)
        header->setSectionHidden(column, column != 0 && column != 1 && column != 4);
    header->moveSection(header->visualIndex(4), 0);
    header->setSectionHidden(1, true);
    pane.searchField()->setText(QStringLiteral("brochure"));
    pane.filterNow();

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("flat.csv"));
    ASSERT_TRUE(pane.exportFlatBadLinks(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("\"Link text\",\"URL\"\n\"Brochure\",\"http://e.com/broken.pdf\"\n"));
}

// Redirect chains: the by-link view comes forward sorted by its redirect counts, most first.
TEST(LinkResultsPane, ShowRedirectChainsSortsByRedirectCount)
{
    PaneSite site;
    KstvUrl* moved = site.scan.redirected(QStringLiteral("http://e.com/old"), QStringLiteral("301 Moved Permanently"),
        QStringLiteral("http://e.com/new"), QStringLiteral("200 OK"));
    LinkResultsPane pane(site.scan.defaults);
    pane.setResults(site.scan.records, { site.home, site.about }, &site.occurrences);
    pane.setFrontView(View::Flat);
    pane.showRedirectChains();
    EXPECT_EQ(pane.frontView(), View::ByLink);
    EXPECT_FALSE(pane.treeView(View::ByLink)->isColumnHidden(ByLinkModel::RedirCount));
    const QModelIndex first = pane.model(View::ByLink)->index(0, ByLinkModel::Url);
    EXPECT_EQ(first.data().toString(), moved->getLinkUrl());
}

// Reloads asked for in a burst come as one.
TEST(LinkResultsPane, ReloadsAreGathered)
{
    PaneSite site;
    LinkResultsPane pane(site.scan.defaults);
    pane.setResults(site.scan.records, { site.home, site.about }, &site.occurrences);
    QSignalSpy updates(&pane, &LinkResultsPane::viewsUpdated);
    for (int i = 0; i < 50; ++i)
        pane.scheduleReload();
    ASSERT_TRUE(updates.wait(30000));
    QTest::qWait(400);
    EXPECT_EQ(updates.size(), 1);
}
