#include "AppGuiFixture.h"

#include "FixtureSite.h"
#include "ScriptedHttpServer.h"
#include "TlsTestServer.h"

#include "app/gui/WindowResultTables.h"
#include "crawl/ZozoRidazavHub.h"
#include "sites/KstvConfigManager.h"
#include "sites/KstvSettingsForm.h"
#include "views/links/LinkExportPreviewer.h"
#include "views/links/LinkResultsPane.h"
#include "views/v7MainTabView.h"
#include "views/window/tables/InsecureContentModel.h"
#include "views/window/tables/InsecureContentPane.h"
#include "views/window/tables/LiveViewModel.h"
#include "views/window/tables/LiveViewTable.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Answers the next question box with OK as soon as it shows.
void acceptNextQuestion()
{
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            box->button(QMessageBox::Ok)->click();
            poll->deleteLater();
        }
    });
    poll->start(20);
}

}

// A person scans an https site whose page shows an http image of the site itself: the
// insecure-content pane lists the page with its explanation and the image under it. Then the link
// export sheet, opened from the File menu, writes the flat view as CSV.
TEST_F(AppGuiFixture, InsecureContentAndLinkExportFromTheWindow)
{
    // The image is the site's own host and port over http (another port would be another site).
    TlsTestServer secure(QStringLiteral(TARVELIN_PLATFORM_TEST_DATA),
        "<html><head><title>Secure</title></head><body><img src=\"http://127.0.0.1:@PORT@/pic.png\" alt=\"Picture\">"
        "<a href=\"/about.html\">About</a> <a href=\"/news.html\">News</a> "
        "<a href=\"/shop.html\">Shop</a></body></html>");
    if (secure.unavailable())
        GTEST_SKIP() << qPrintable(secure.problem());
    ASSERT_TRUE(secure.problem().isEmpty()) << qPrintable(secure.problem());
    const QString image = QStringLiteral("http://127.0.0.1:%1/pic.png").arg(secure.port());

    TrvlnDocument* document = launchWithNewSite(secure.url(QStringLiteral("/")), QStringLiteral("Secure"));
    ASSERT_TRUE(document);
    // The test server's certificate is its own.
    document->configManager().form().setOn(QStringLiteral("trustInvalidCert"), true);
    document->window()->findChild<QAction*>("goAction")->trigger();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return document->hub().runState() == ScanRunState::Finished; }));

    document->window()->findChild<QAction*>("showResultsRogueAction")->trigger();
    EXPECT_EQ(document->mainTabView().tabInView(), MainPane::InsecureContent);
    InsecureContentPane* insecure = document->resultTables().insecurePane();
    ASSERT_TRUE(insecure->isVisible());
    const InsecureContentModel& model = *insecure->model();
    ASSERT_EQ(model.rowCount(), 1) << "one page with http content";
    EXPECT_EQ(model.data(model.index(0, InsecureContentModel::Url)).toString(), secure.url(QStringLiteral("/")));
    EXPECT_EQ(model.data(model.index(0, InsecureContentModel::Comment)).toString(),
        "This page has link(s) to insecure internal page(s). Expand to see the link url(s).");
    const QModelIndex page = model.index(0, 0);
    ASSERT_EQ(model.rowCount(page), 1);
    EXPECT_EQ(model.data(model.index(0, 0, page)).toString(), image);

    // The window's action offers the "http: links" filter in the link views.
    document->resultTables().filterRogueHttp();
    EXPECT_GE(document->linkResultsPane().filterPopUp()->findText(QStringLiteral("http: links")), 0);

    // File > Export Links as CSV… opens the sheet on the flat view; OK writes it.
    LinkExportPreviewer* sheet = document->resultTables().exportSheet();
    const QString path = QDir(home.path()).filePath(QStringLiteral("links.csv"));
    LinkExportPreviewer::Services services;
    services.chooseFile = [&](LinkExportRules::Format) { return path; };
    sheet->setServices(services);
    document->window()->findChild<QAction*>("exportLinksCsvAction")->trigger();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return sheet->isVisible(); }));
    EXPECT_EQ(sheet->tableTag(), 4);
    EXPECT_EQ(sheet->format(), LinkExportRules::Format::Csv);
    const qint64 rows = sheet->numberOfRows();
    EXPECT_GE(rows, 4) << "the image and the three pages";
    sheet->okButton()->click();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !sheet->isVisible(); }));
    const QByteArray written = readAll(path);
    EXPECT_EQ(written.count('\n'), rows + 1) << written.constData();
    EXPECT_TRUE(written.contains(image.toUtf8())) << written.constData();
}

// The live view stays empty while off, even as a scan runs; switched on it follows the scan in
// batches (a few refreshes a second at most, not one per page) and ends with a row per visible
// record.
TEST_F(AppGuiFixture, LiveViewFollowsTheScanInBatches)
{
    ScriptedHttpServer server;
    serveLinkedPages(server, QStringLiteral("Live"), 40, std::chrono::milliseconds(40), [](int) { return QString(); });
    ASSERT_TRUE(server.start());
    TrvlnDocument* document = launchWithNewSite(server.url("/"), QStringLiteral("Live"));
    ASSERT_TRUE(document);
    // Export with no results of this site: a beep, no sheet.
    const int beepsBefore = beeps;
    document->window()->findChild<QAction*>("exportLinksHtmlAction")->trigger();
    EXPECT_FALSE(document->resultTables().exportSheet()->isVisible());
    EXPECT_EQ(beeps, beepsBefore + 1);

    LiveViewModel& live = *document->resultTables().liveView()->liveModel();
    document->window()->findChild<QAction*>("goAction")->trigger();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return document->hub().getCount() > 3; }));
    live.refresh();
    EXPECT_EQ(live.rowCount(), 0) << "off while the scan runs";

    QElapsedTimer clock;
    clock.start();
    const int refreshesBefore = live.refreshCount();
    acceptNextQuestion();
    document->mainTabView().liveviewButton()->click();
    ASSERT_TRUE(document->mainTabView().isLiveview());
    EXPECT_GT(live.rowCount(), 0) << "switched on, it shows the scan so far";
    ASSERT_TRUE(TestSupport::waitUntil([&] { return document->hub().runState() == ScanRunState::Finished; }));
    const qint64 elapsed = clock.elapsed();
    const int refreshes = live.refreshCount() - refreshesBefore;
    // The crawl asks at most once per quarter second; the switch and the scan's end add a few.
    EXPECT_LE(refreshes, elapsed / 250 + 4) << refreshes << " refreshes in " << elapsed << " ms";
    live.refresh();
    EXPECT_EQ(live.rowCount(), document->hub().list().getNumberVisible());
    EXPECT_EQ(live.rowCount(), 41);
}
