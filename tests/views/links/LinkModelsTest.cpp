#include "LinkScanFixture.h"

#include "crawl/RecheckQueue.h"
#include "crawl/ScanState.h"
#include "model/KstvLinkInstance.h"
#include "views/core/StatusColours.h"
#include "views/links/ByLinkModel.h"
#include "views/links/ByPageModel.h"
#include "views/links/ByStatusLinksModel.h"
#include "views/links/FlatLinksModel.h"

#include <QAbstractItemModelTester>

#include <gtest/gtest.h>

#include <memory>

namespace {

/// Home links to a good page, a missing one and a redirected one; the good page links to the
/// missing one as well.
struct SmallSite {
    LinkScanFixture scan;
    KstvUrl* home = scan.record(QStringLiteral("http://e.com/"), QStringLiteral("200 OK"));
    KstvUrl* about = scan.record(QStringLiteral("http://e.com/about"), QStringLiteral("200 OK"));
    KstvUrl* missing = scan.record(QStringLiteral("http://e.com/missing"), QStringLiteral("404 Not Found"));
    KstvUrl* moved = scan.redirected(QStringLiteral("http://e.com/old"), QStringLiteral("301 Moved Permanently"),
        QStringLiteral("http://e.com/new"), QStringLiteral("200 OK"));
    KstvLinkInstance* a = scan.link(home, about, QStringLiteral("About us"));
    KstvLinkInstance* b = scan.link(home, missing, QStringLiteral("Spring sale"));
    KstvLinkInstance* c = scan.link(home, moved, QStringLiteral("Old page"));
    KstvLinkInstance* d = scan.link(about, missing, QStringLiteral("Archive"));
    ScanStoreOccurrences occurrences = scan.occurrences();
};

using Tester = QAbstractItemModelTester;
constexpr auto failures = QAbstractItemModelTester::FailureReportingMode::Fatal;

/// Runs a model through fills, filters, sorts, reloads and a clear under the model tester.
void exercise(QAbstractItemModel& model, LinkResultsModel& results, const std::function<void()>& fill)
{
    Tester tester(&model, failures);
    fill();
    for (const LinkFilter& filter : { LinkFilter { QStringLiteral("spring"), 0, false, ModelSettings {} },
             LinkFilter { {}, 0, true, ModelSettings {} },
             LinkFilter { {}, int(LinkFilterTag::RedirectsOnly), false, ModelSettings {} }, LinkFilter {} }) {
        results.applyFilter(filter);
        for (int column = 0; column < model.columnCount(); ++column) {
            model.sort(column, Qt::AscendingOrder);
            model.sort(column, Qt::DescendingOrder);
        }
        results.reloadResults();
    }
    results.clearResults();
    EXPECT_EQ(model.rowCount(), 0);
}

}

// Every link model keeps the item-model contract through fills, filters, sorts and reloads.
TEST(LinkModels, ModelTesterPassesOnEveryModel)
{
    SmallSite site;
    {
        ByLinkModel model;
        exercise(model, model, [&] { model.setRecords(site.scan.records); });
    }
    {
        ByPageModel model;
        exercise(model, model, [&] { model.setInternalPageArray({ site.home, site.about }); });
    }
    {
        ByStatusLinksModel model;
        exercise(model, model, [&] { model.setOccurrences(&site.occurrences); });
    }
    {
        FlatLinksModel model;
        exercise(model, model, [&] { model.setOccurrences(&site.occurrences); });
    }
}

// Copy: one item bare, three each followed by a line feed; the by-link view copies actual URLs of
// records, the other views link URLs; rows of the wrong kind are skipped.
TEST(LinkModels, CopyOneAndThreeItems)
{
    SmallSite site;
    ByLinkModel byLink;
    byLink.setRecords(site.scan.records);
    const QModelIndex moved = byLink.index(3, 0);
    EXPECT_EQ(byLink.copyText({ moved }), QStringLiteral("http://e.com/new")) << "the actual URL, bare";
    const QModelIndex child = byLink.index(0, 0, byLink.index(2, 0));
    EXPECT_EQ(byLink.copyText({ byLink.index(2, 1), byLink.index(0, 0), child, moved }),
        QStringLiteral("http://e.com/\nhttp://e.com/missing\nhttp://e.com/new\n"));

    FlatLinksModel flat;
    flat.setOccurrences(&site.occurrences);
    EXPECT_EQ(flat.copyText({ flat.index(1, 3) }), QStringLiteral("http://e.com/missing"));
    EXPECT_EQ(flat.copyText({ flat.index(2, 0), flat.index(0, 0), flat.index(1, 4) }),
        QStringLiteral("http://e.com/about\nhttp://e.com/missing\nhttp://e.com/old\n"));

    ByStatusLinksModel byStatus;
    byStatus.setOccurrences(&site.occurrences);
    const QModelIndex group = byStatus.index(0, 0);
    EXPECT_EQ(byStatus.copyText({ group }), QString()) << "a group row copies nothing";

    ByPageModel byPage;
    byPage.setInternalPageArray({ site.home, site.about });
    EXPECT_EQ(byPage.copyText({ byPage.index(2, 0, byPage.index(0, 0)) }), QStringLiteral("http://e.com/old"))
        << "a link row copies its target's link URL, not the redirect";
}

// Mark as fixed through the crawl's command: the status reads "200 user marked fixed", the row
// loses its colour and the bad count goes down.
TEST(LinkModels, MarkAsFixedClearsTheColourAndLowersTheBadCount)
{
    class Host final : public RecheckHost {
    public:
        ScanState& scanState() override { return state; }
        ScanRunState runState() const override { return ScanRunState::Finished; }
        std::int64_t collectionSize() const override { return 4; }
        std::int32_t countBadCollection() override { return bad; }
        std::int32_t badCollectionCount() const override { return bad; }
        void setBadCollectionCount(std::int32_t count) override { bad = count; }
        void setNumberDone(std::uint64_t) override { }
        int requestSlots() const override { return 1; }
        bool getNextUrlToCrawl() override { return false; }
        void appendToRecheckQueue(KstvUrl*) override { }
        void getNextUrlToRecheck() override { }
        void showRechecking() override { }
        void showLinksChecked(const QString&) override { }
        void updateCountFields() override { }
        void autosaveData() override { }
        void reloadAllData() override { ++reloads; }
        void updateInspector() override { }
        KstvUrl* currentItem() const override { return nullptr; }
        ScanState state;
        std::int32_t bad = 1;
        int reloads = 0;
    } host;
    RecheckQueue rechecks(host);

    SmallSite site;
    FlatLinksModel flat;
    flat.setOccurrences(&site.occurrences);
    const QModelIndex missingRow = flat.index(1, FlatLinksModel::Status);
    EXPECT_TRUE(flat.data(missingRow, LinkModelRoles::LabelColourRole).isValid());

    rechecks.markAsFixedMenuItem(flat.recordsForCommands({ missingRow }));
    EXPECT_EQ(flat.data(missingRow).toString(), QStringLiteral("200 user marked fixed"));
    EXPECT_FALSE(flat.data(missingRow, LinkModelRoles::LabelColourRole).isValid());
    EXPECT_EQ(host.bad, 0);
    EXPECT_EQ(host.reloads, 1);
}

// Colours follow the status class and go away with labels off; a selected row's colour is the
// delegate's business.
TEST(LinkModels, RowColoursFollowTheStatusAndTheLabelsPreference)
{
    SmallSite site;
    ByLinkModel model;
    model.setRecords(site.scan.records);
    EXPECT_FALSE(model.data(model.index(0, 0), LinkModelRoles::LabelColourRole).isValid());
    EXPECT_EQ(model.data(model.index(2, 0), LinkModelRoles::LabelColourRole).value<QColor>(), StatusColours::error());
    model.setViewOptions({ false, false, 0, ModelSettings {} });
    EXPECT_FALSE(model.data(model.index(2, 0), LinkModelRoles::LabelColourRole).isValid());
}

// Crawled texts reach the views as text: a link text that looks like markup shows as typed, and
// its tool tip (which would read markup) is escaped.
TEST(LinkModels, CrawledTextsAreShownAsText)
{
    LinkScanFixture scan;
    KstvUrl* page = scan.record(QStringLiteral("http://e.com/"), QStringLiteral("200 OK"));
    scan.link(page, scan.record(QStringLiteral("http://e.com/x"), QStringLiteral("<i>404</i> Not Found")),
        QStringLiteral("<img src=x onerror=alert(1)>"));
    ScanStoreOccurrences occurrences = scan.occurrences();
    FlatLinksModel flat;
    flat.setOccurrences(&occurrences);
    const QModelIndex text = flat.index(0, FlatLinksModel::LinkText);
    EXPECT_EQ(flat.data(text).toString(), QStringLiteral("<img src=x onerror=alert(1)>"));
    const QString tip = flat.data(text, Qt::ToolTipRole).toString();
    EXPECT_FALSE(tip.contains(QStringLiteral("<img"))) << tip.toStdString();
    EXPECT_TRUE(tip.contains(QStringLiteral("&lt;img"))) << tip.toStdString();
    ByStatusLinksModel byStatus;
    byStatus.setOccurrences(&occurrences);
    EXPECT_TRUE(byStatus.data(byStatus.index(0, 0), Qt::ToolTipRole).toString().contains(QStringLiteral("&lt;i&gt;")));
}
