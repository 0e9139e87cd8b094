#include "LinkScanFixture.h"
#include "TestSupport.h"

#include "model/KstvLinkInstance.h"
#include "views/links/LinkExportPreviewer.h"
#include "views/links/LinkResultsPane.h"
#include "views/widgets/ResultTreeView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include <optional>

namespace {

using View = LinkResultsPane::View;
using Format = LinkExportRules::Format;

// A page linking to two others, one of them missing: the flat view has two rows, one bad.
struct ExportSite {
    LinkScanFixture scan;
    KstvUrl* home = scan.record(QStringLiteral("http://e.com/"), QStringLiteral("200 OK"));
    KstvUrl* about = scan.record(QStringLiteral("http://e.com/about"), QStringLiteral("200 OK"));
    KstvUrl* missing = scan.record(QStringLiteral("http://e.com/missing"), QStringLiteral("404 Not Found"));
    KstvLinkInstance* a = scan.link(home, about, QStringLiteral("About us"));
    KstvLinkInstance* b = scan.link(home, missing, QStringLiteral("Spring sale"));
    ScanStoreOccurrences occurrences = scan.occurrences();
};

struct Sheet {
    ExportSite site;
    QWidget window;
    LinkResultsPane* pane = new LinkResultsPane(site.scan.defaults, &window);
    LinkExportPreviewer sheet { *pane, site.scan.defaults, &window };
    QTemporaryDir folder;
    QString path = folder.filePath(QStringLiteral("links.csv"));
    int largeQuestions = 0;
    bool continueLarge = false;
    QStringList failures;
    std::optional<Result<void>> outcome;

    Sheet()
    {
        window.resize(900, 600);
        pane->resize(900, 600);
        window.show();
        pane->setResults(site.scan.records, { site.home }, &site.occurrences);
        LinkExportPreviewer::Services services;
        services.chooseFile = [this](Format) { return path; };
        services.confirmLargeExport = [this] {
            ++largeQuestions;
            return continueLarge;
        };
        services.reportFailure = [this](const QString& message) { failures.append(message); };
        sheet.setServices(services);
        QObject::connect(&sheet, &LinkExportPreviewer::exportFinished,
            [this](const Result<void>& result, const QString&) { outcome = result; });
    }

    QByteArray written() const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

}

// The sheet opens on the flat view with the command's format, expand rows off and disabled and
// bad links only as the window has it; choosing by page enables expand rows and disables the
// column chooser, and the window shows the chosen view.
TEST(LinkExportPreviewer, OpensOnTheFlatViewAndFollowsTheChoices)
{
    Sheet s;
    s.pane->setFrontView(View::ByLink);
    s.pane->badOnlyBox()->setChecked(true);
    s.sheet.showPreview(Format::Html);
    ASSERT_TRUE(s.sheet.isVisible());
    EXPECT_EQ(s.sheet.format(), Format::Html);
    EXPECT_EQ(s.sheet.tableTag(), 4);
    EXPECT_EQ(s.pane->frontView(), View::Flat);
    EXPECT_TRUE(s.sheet.badOnlyBox()->isChecked());
    EXPECT_FALSE(s.sheet.expandRowsBox()->isChecked());
    EXPECT_FALSE(s.sheet.expandRowsBox()->isEnabled());
    EXPECT_TRUE(s.sheet.columnsButton()->isEnabled());
    EXPECT_EQ(s.sheet.rowCountLabel()->text(), "1 row");

    // Unticking bad links only on the sheet refilters the window's views.
    s.sheet.badOnlyBox()->setChecked(false);
    EXPECT_FALSE(s.pane->badOnlyBox()->isChecked());
    ASSERT_TRUE(TestSupport::waitUntil([&] { return s.sheet.rowCountLabel()->text() == "2 rows"; }));
    EXPECT_EQ(s.sheet.preview()->rowCount(), 2);

    s.sheet.selectTable(2);
    EXPECT_EQ(s.pane->frontView(), View::ByPage);
    EXPECT_TRUE(s.sheet.expandRowsBox()->isEnabled());
    EXPECT_FALSE(s.sheet.columnsButton()->isEnabled());
    EXPECT_EQ(s.sheet.rowCountLabel()->text(), "1 row");
    // Expanding shows the page's two links: child rows read indented in the outline column.
    s.sheet.expandRowsBox()->setChecked(true);
    EXPECT_EQ(s.sheet.rowCountLabel()->text(), "3 rows");
    ASSERT_EQ(s.sheet.preview()->rowCount(), 3);
    EXPECT_FALSE(s.sheet.preview()->item(0, 0)->text().startsWith(u'\t'));
    EXPECT_TRUE(s.sheet.preview()->item(1, 0)->text().startsWith(u'\t'));
    EXPECT_TRUE(s.pane->treeView(View::ByPage)->isExpanded(s.pane->model(View::ByPage)->index(0, 0)))
        << "the window's view stays expanded";

    s.sheet.theSheetCancel();
    EXPECT_FALSE(s.sheet.isVisible());
    EXPECT_EQ(s.sheet.progressBar()->value(), 0);
    EXPECT_FALSE(QFile::exists(s.path));
}

// OK writes what the view showed at that moment, on a thread of its own, and closes the sheet.
TEST(LinkExportPreviewer, OkWritesTheViewAsShown)
{
    Sheet s;
    s.sheet.showPreview(Format::Csv);
    s.sheet.okButton()->click();
    // The window's views change after OK: the file still holds what was shown.
    s.pane->clear();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return s.outcome.has_value(); }));
    ASSERT_TRUE(s.outcome->ok());
    EXPECT_FALSE(s.sheet.isVisible());
    const QList<QByteArray> lines = s.written().split('\n');
    ASSERT_EQ(lines.size(), 4) << s.written().constData();
    EXPECT_TRUE(lines[0].startsWith("\"URL\"")) << lines[0].constData();
    EXPECT_TRUE(lines[1].contains("http://e.com/about"));
    EXPECT_TRUE(lines[2].contains("http://e.com/missing"));
    EXPECT_TRUE(lines[3].isEmpty());
    EXPECT_TRUE(s.failures.isEmpty());
}

// A file that cannot be written is reported, and the sheet is ready for another try.
TEST(LinkExportPreviewer, FailedWriteIsReported)
{
    Sheet s;
    s.path = s.folder.filePath(QStringLiteral("missing/links.csv"));
    s.sheet.showPreview(Format::Csv);
    s.sheet.theSheetOK();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return s.outcome.has_value(); }));
    EXPECT_FALSE(s.outcome->ok());
    EXPECT_EQ(s.failures.size(), 1);
    EXPECT_TRUE(s.sheet.okButton()->isEnabled());
}

// Over 64,000 rows with bad links only off, OK asks first; "Cancel" keeps the sheet open and
// writes nothing, "Continue" exports.
TEST(LinkExportPreviewer, LargeExportAsksFirst)
{
    Sheet s;
    LinkScanFixture big;
    KstvUrl* page = big.record(QStringLiteral("http://big.test/"), QStringLiteral("200 OK"));
    for (int i = 0; i < 64001; ++i)
        big.link(page, big.record(QStringLiteral("http://big.test/%1").arg(i), QStringLiteral("200 OK")), QString());
    ScanStoreOccurrences occurrences = big.occurrences();
    s.pane->setResults(big.records, { page }, &occurrences);
    s.sheet.showPreview(Format::Csv);
    EXPECT_EQ(s.sheet.rowCountLabel()->text(), "64001 rows");
    s.sheet.theSheetOK();
    EXPECT_EQ(s.largeQuestions, 1);
    EXPECT_TRUE(s.sheet.isVisible());
    EXPECT_FALSE(s.sheet.isExporting());
    EXPECT_FALSE(QFile::exists(s.path));

    s.continueLarge = true;
    s.sheet.theSheetOK();
    EXPECT_EQ(s.largeQuestions, 2);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return s.outcome.has_value(); }));
    EXPECT_TRUE(s.outcome->ok());
    EXPECT_EQ(s.written().count('\n'), 64002);
    s.pane->clear();
}

// Cancel while the file is written stops the export: nothing is written.
TEST(LinkExportPreviewer, CancelWhileWritingWritesNothing)
{
    Sheet s;
    s.sheet.showPreview(Format::Csv);
    s.sheet.theSheetOK();
    ASSERT_TRUE(s.sheet.isExporting());
    s.sheet.theSheetCancel();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return s.outcome.has_value(); }));
    EXPECT_FALSE(s.sheet.isVisible());
    // A cancel can only come too late for a file this small: then the whole file is there.
    if (s.outcome->ok())
        EXPECT_EQ(s.written().count('\n'), 3);
    else
        EXPECT_FALSE(QFile::exists(s.path));
    EXPECT_TRUE(s.failures.isEmpty());
}

// The "http: links" filter is offered once and left unselected; the next scan takes it away.
TEST(LinkResultsPane, FilterRogueHttpOffersTheItemOnce)
{
    ExportSite site;
    LinkResultsPane pane(site.scan.defaults);
    pane.setResults(site.scan.records, { site.home }, &site.occurrences);
    const int before = pane.filterPopUp()->count();
    pane.filterRogueHttp();
    pane.filterRogueHttp();
    EXPECT_EQ(pane.filterPopUp()->count(), before + 1);
    const int item = pane.filterPopUp()->findText(QStringLiteral("http: links"));
    ASSERT_GE(item, 0);
    EXPECT_EQ(pane.filterPopUp()->itemData(item).toInt(), int(LinkFilterTag::HttpLinks));
    EXPECT_EQ(pane.filterPopUp()->currentData().toInt(), int(LinkFilterTag::All));
    pane.clear();
    EXPECT_EQ(pane.filterPopUp()->findText(QStringLiteral("http: links")), -1);
}
