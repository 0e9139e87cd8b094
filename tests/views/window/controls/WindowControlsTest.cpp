/*
 * Drives the main window's toolbar, customising dialog, splitter and sheets as a user would, and
 * checks what they hand on. Commands, reports, uploads and saved details go to recording objects
 * or callbacks, so the tests can compare exactly what was asked for. The recorders are declared
 * before the widgets that refer to them and so outlive them. The trace test is different: it makes
 * real requests to a local scripted server and has to wait for the answers.
 */
#include "TestSupport.h"

#include "ScriptedHttpServer.h"

#include "crawl/TrvnConnectionTrace.h"
#include "model/KstvScanStore.h"
#include "model/KstvUrl.h"
#include "platform/Defaults.h"
#include "views/window/controls/KstvMainToolbar.h"
#include "views/window/controls/KstvReportSheet.h"
#include "views/window/controls/KstvReportWriter.h"
#include "views/window/controls/KstvSitemapUploader.h"
#include "views/window/controls/KstvToolbarCustomiseDialog.h"
#include "views/window/controls/KstvTraceSheet.h"
#include "views/window/controls/KstvUploadSheet.h"
#include "views/window/controls/LimitedSplitter.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Notes each request as one string of report type and format, such as "full 1", so a single list
// comparison shows the method called, its argument and the number of calls.
class RecordingWriter final : public KstvReportWriter {
public:
    void saveSummaryReport(int format) override { written.append(QStringLiteral("summary %1").arg(format)); }
    void saveFullReport(int format) override { written.append(QStringLiteral("full %1").arg(format)); }
    QStringList written;
};

// Counts the uploads asked for and transfers nothing, which lets a test tell one upload from none
// or two.
class RecordingUploader final : public KstvSitemapUploader {
public:
    void transferFiles() override { ++transfers; }
    int transfers = 0;
};

QStringList shownLabels(const KstvMainToolbar& toolbar)
{
    QStringList labels;
    // Actions without text are passed over, so entries that carry no label do not appear in the
    // comparison.
    for (QAction* action : toolbar.actions()) {
        if (!action->text().isEmpty())
            labels.append(action->text());
    }
    return labels;
}

}

// The toolbar shows the default set, builds nothing for a retired identifier, enables Re-check
// by the run flags and hands each item's command to the window.
TEST(MainToolbar, ArrangementEnablingAndCommands)
{
    QList<KstvToolbarItems::Command> performed;
    KstvMainToolbar toolbar(
        KstvToolbarItems::mainToolbarIdentifier, [&](KstvToolbarItems::Command command) { performed.append(command); });
    EXPECT_EQ(shownLabels(toolbar),
        QStringList({ "Add site", "Inspect", "Print", "Export CSV", "Preferences", "Customise", "Help" }));
    // Two more than the labels above: the arrangement also counts the entries that show no text.
    EXPECT_EQ(toolbar.arrangement().size(), 9);

    toolbar.setArrangement({ "refreshItemIdentifier", "exportGraphItemIdentifier", "badLinksItemIdentifier" });
    // The retired identifier is dropped from the arrangement itself, not merely left undisplayed.
    EXPECT_EQ(toolbar.arrangement(), QStringList({ "refreshItemIdentifier", "badLinksItemIdentifier" }));
    // This item is not in the default set, so it can be looked up only after the new arrangement
    // is in place.
    QAction* recheck = toolbar.actionFor("refreshItemIdentifier");
    ASSERT_NE(recheck, nullptr);
    EXPECT_FALSE(recheck->icon().isNull());
    EXPECT_FALSE(recheck->isEnabled()) << "before any scan";
    // The first flag means finished and the second paused; either one enables the item, and with
    // both false it is disabled.
    toolbar.validate({ false, true });
    EXPECT_TRUE(recheck->isEnabled()) << "paused";
    toolbar.validate({ false, false });
    EXPECT_FALSE(recheck->isEnabled()) << "running again";
    toolbar.validate({ true, false });
    EXPECT_TRUE(recheck->isEnabled()) << "finished";
    EXPECT_EQ(toolbar.showHideGoodLinksButton(), toolbar.actionFor("badLinksItemIdentifier"));

    // Qt ignores a trigger on a disabled action, so this relies on the "finished" state set just
    // above.
    recheck->trigger();
    toolbar.actionFor("badLinksItemIdentifier")->trigger();
    EXPECT_EQ(performed,
        (QList<KstvToolbarItems::Command> {
            KstvToolbarItems::Command::RecheckBadLinks, KstvToolbarItems::Command::BadLinksOnly }));
}

// Items whose command the window has not built are neither shown nor offered for customising,
// though the arrangement keeps naming them; the export items follow the view in front.
TEST(MainToolbar, ItemsNotBuiltAndExportsOfTheFrontView)
{
    using Command = KstvToolbarItems::Command;
    // The last argument says which commands the window has built; here it refuses Print and
    // Preferences and accepts the rest.
    KstvMainToolbar toolbar(
        KstvToolbarItems::mainToolbarIdentifier, [](Command) {},
        [](Command command) { return command != Command::Print && command != Command::Preferences; });
    toolbar.setArrangement({ "myPrintItemIdentifier", "exportCSVItemIdentifier", "exportHTMLItemIdentifier",
        "prefsItemIdentifier", "helpToolbarItemIdentifier" });
    EXPECT_EQ(shownLabels(toolbar), QStringList({ "Export CSV", "Export HTML", "Help" }));
    // All five names stay, unlike a retired identifier, although two of them have no action on the
    // toolbar.
    EXPECT_EQ(toolbar.arrangement().size(), 5);
    EXPECT_EQ(toolbar.actionFor("myPrintItemIdentifier"), nullptr);

    struct Case {
        const char* front;
        bool exports;
    };
    for (const Case& c : { Case { "a link view with results", true }, Case { "no view with an export", false } }) {
        // The third flag says whether the view in front can export. The other two stay fixed, so a
        // change in the export items comes from it alone.
        toolbar.validate({ true, false, c.exports });
        EXPECT_EQ(toolbar.actionFor("exportCSVItemIdentifier")->isEnabled(), c.exports) << c.front;
        EXPECT_EQ(toolbar.actionFor("exportHTMLItemIdentifier")->isEnabled(), c.exports) << c.front;
        EXPECT_TRUE(toolbar.actionFor("helpToolbarItemIdentifier")->isEnabled()) << c.front;
    }

    // This filter works on identifiers and refuses Print alone, which is why the preferences item
    // is still offered below. The arrangement passed in does name Print, so the dialog has to drop
    // it from there as well.
    KstvToolbarCustomiseDialog dialog(KstvToolbarItems::mainToolbarIdentifier, toolbar.arrangement(),
        [](const QString& identifier) { return identifier != QLatin1String("myPrintItemIdentifier"); });
    QStringList offered;
    for (int row = 0; row < dialog.allowedList()->count(); ++row)
        offered.append(dialog.allowedList()->item(row)->data(Qt::UserRole).toString());
    EXPECT_FALSE(offered.contains("myPrintItemIdentifier"));
    EXPECT_TRUE(offered.contains("prefsItemIdentifier"));
    EXPECT_FALSE(dialog.arrangement().contains("myPrintItemIdentifier"));
    // The default set contains Print, so restoring it must apply the filter again.
    dialog.useDefaultSet();
    EXPECT_FALSE(dialog.arrangement().contains("myPrintItemIdentifier"));
}

// The customisation dialog adds an allowed item once (spaces any number of times), removes and
// moves items, and restores the default set.
TEST(MainToolbar, CustomiseDialog)
{
    // With nullptr in place of a filter nothing is held back, and the default set comes back whole
    // at the end of the test.
    KstvToolbarCustomiseDialog dialog(KstvToolbarItems::mainToolbarIdentifier, { "addItemIdentifier" }, nullptr);
    // Picks an entry by the identifier stored under Qt::UserRole rather than by its visible text.
    // If the identifier is not listed, the current row stays as it was and addSelected() acts on
    // that row.
    const auto chooseAllowed = [&](const QString& identifier) {
        for (int row = 0; row < dialog.allowedList()->count(); ++row) {
            if (dialog.allowedList()->item(row)->data(Qt::UserRole).toString() == identifier)
                dialog.allowedList()->setCurrentRow(row);
        }
        dialog.addSelected();
    };
    // This item is already in the arrangement, so adding it again must change nothing.
    chooseAllowed("addItemIdentifier");
    chooseAllowed("helpToolbarItemIdentifier");
    chooseAllowed(KstvToolbarItems::spaceIdentifier);
    chooseAllowed(KstvToolbarItems::spaceIdentifier);
    EXPECT_EQ(dialog.arrangement(),
        QStringList({ "addItemIdentifier", "helpToolbarItemIdentifier", KstvToolbarItems::spaceIdentifier,
            KstvToolbarItems::spaceIdentifier }));
    dialog.arrangementList()->setCurrentRow(1);
    // Help moves from row 1 to row 0 and the add item slides down to row 1. Row 3 is then the
    // second of the two spaces, and removing it leaves three entries.
    dialog.moveSelected(-1);
    dialog.arrangementList()->setCurrentRow(3);
    dialog.removeSelected();
    EXPECT_EQ(dialog.arrangement(),
        QStringList({ "helpToolbarItemIdentifier", "addItemIdentifier", KstvToolbarItems::spaceIdentifier }));
    dialog.useDefaultSet();
    EXPECT_EQ(dialog.arrangement(), KstvToolbarItems::defaultIdentifiers(KstvToolbarItems::mainToolbarIdentifier));
}

// The divider stays within its range however it is asked to move, and a narrow split view keeps
// its minimum rather than getting a maximum below it.
TEST(LimitedSplitter, DividerWithinClampedLimits)
{
    LimitedSplitter split(KstvSplitLimits::Split::Main);
    split.addWidget(new QWidget);
    split.addWidget(new QWidget);
    split.resize(1000, 300);
    split.show();
    // The sizes are meaningful once the window has been laid out on screen, so the divider is not
    // moved before that.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&split));
    split.moveDivider(50);
    // At a width of 1000 the range is 192 to 230, so 50 is raised to the lower end and 900 below
    // is cut to the upper end.
    EXPECT_EQ(split.sizes().value(0), 192);
    split.moveDivider(900);
    EXPECT_EQ(split.sizes().value(0), 230);
    split.resize(600, 300);
    // The divider was left at 230, which the narrower window no longer allows. The test polls
    // because the correction need not be finished when resize() returns.
    EXPECT_TRUE(TestSupport::waitUntil([&] { return split.sizes().value(0) == 192; })) << split.sizes().value(0);
    EXPECT_EQ(split.limits().maximum, 192);
}

// Each opening selects the choices stored with the site, whatever was chosen before; OK writes
// the chosen report, Cancel nothing.
TEST(ReportSheet, PreselectedChoicesAndTheirReport)
{
    RecordingWriter writer;
    KstvReportSheet sheet(writer, nullptr);
    struct Case {
        int format;
        int type;
        const char* expected;
    };
    // All four pairings of format and type. Type 1 gives the full report and type 0 the summary,
    // while the number in the expected text is the format.
    const Case cases[] = { { 1, 1, "full 1" }, { 0, 0, "summary 0" }, { 1, 0, "summary 1" }, { 0, 1, "full 0" } };
    for (const Case& c : cases) {
        // A different choice left from the time before.
        sheet.summaryReportFormat()->button(c.format == 1 ? 0 : 1)->setChecked(true);
        sheet.reportType()->button(c.type == 1 ? 0 : 1)->setChecked(true);
        sheet.begin(c.format, c.type);
        EXPECT_TRUE(sheet.isVisible());
        EXPECT_EQ(sheet.summaryReportFormat()->checkedId(), c.format);
        EXPECT_EQ(sheet.reportType()->checkedId(), c.type);
        // Cleared for each case, so the comparison below also fails if one click writes two
        // reports.
        writer.written.clear();
        QTest::mouseClick(sheet.okButton(), Qt::LeftButton);
        EXPECT_FALSE(sheet.isVisible());
        EXPECT_EQ(writer.written, QStringList { QString::fromLatin1(c.expected) });
    }
    sheet.begin(1, 1);
    // The list still holds the last report of the loop; without clearing it the final check would
    // fail even though Cancel wrote nothing.
    writer.written.clear();
    QTest::mouseClick(sheet.cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_TRUE(writer.written.isEmpty());
}

// OK stores the details before the upload and forgets the password it showed; Cancel stores and
// uploads nothing.
TEST(UploadSheet, OkStoresThenUploadsCancelDoesNeither)
{
    RecordingUploader uploader;
    QList<KstvUploadSheet::Details> saved;
    KstvUploadSheet sheet(
        uploader, [&](const KstvUploadSheet::Details& details) { saved.append(details); }, nullptr);
    sheet.begin({ "ftp.example.test", "me", "secret", "/www", "21", false });
    // The spaces around the name are deliberate: the stored server must come out trimmed.
    sheet.serverField()->setText(" ftp2.example.test ");
    QTest::mouseClick(sheet.okButton(), Qt::LeftButton);
    // An assertion rather than an expectation, because first() must not be called on an empty
    // list.
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved.first().server, "ftp2.example.test");
    EXPECT_EQ(saved.first().password, "secret");
    EXPECT_EQ(uploader.transfers, 1);
    // The password has reached the saved details by now, so emptying the field loses nothing;
    // begin() supplies it again for the next opening.
    EXPECT_TRUE(sheet.passwordField()->text().isEmpty());

    sheet.begin({ "ftp.example.test", "me", "secret", "/www", "21", true });
    QTest::mouseClick(sheet.cancelButton(), Qt::LeftButton);
    // Both counts are still 1 from the OK click earlier, so Cancel has added nothing.
    EXPECT_EQ(saved.size(), 1);
    EXPECT_EQ(uploader.transfers, 1);
}

// The trace sheet shows the steps of one request without the password of the URL or the value of
// a cookie; the source appears on demand; without a record nothing opens.
TEST(TraceSheet, ShowsTheTraceWithoutSecrets)
{
    // The redirect and the final page each set a cookie, so the sheet has a value to leave out at
    // both steps of the request.
    ScriptedHttpServer server;
    server.route("/login", [](ScriptedHttpServer::Exchange& exchange) {
        exchange.respond(302, { { "Location", "/home" }, { "Set-Cookie", "session=topsecret; Path=/" } });
    });
    server.route("/home", [](ScriptedHttpServer::Exchange& exchange) {
        exchange.respond(200, { { "Content-Type", "text/html" }, { "Set-Cookie", "token=alsosecret" } },
            "<html><body>Welcome home</body></html>");
    });
    ASSERT_TRUE(server.start());
    Defaults defaults;
    KstvScanStore store;
    KstvTraceSheet sheet(defaults, nullptr);
    sheet.traceConnection(nullptr);
    EXPECT_FALSE(sheet.isVisible());
    // Asking for the source before any trace has run must be harmless and leave the view empty.
    sheet.traceSheetDisplaySource();
    EXPECT_TRUE(sheet.traceView()->toPlainText().isEmpty());

    KstvUrl* record = store.createUrl();
    // Puts a user name and password into the address, giving the trace a password it must not
    // show.
    const QString url = server.url("/login").replace("http://", "http://me:hunter2@");
    record->setLinkUrlTrimQuery(url, false);
    sheet.traceConnection(record, store.generation());
    EXPECT_TRUE(sheet.isVisible());
    // The request runs asynchronously, so the test waits for the final status to appear; a failure
    // prints what the view held instead.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return sheet.traceView()->toPlainText().contains("200"); }))
        << sheet.traceView()->toPlainText().toStdString();
    // The checks below look for text that must be absent. They would prove little while the trace
    // was still being written, so it has to finish first.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !sheet.lastTrace()->isRunning(); }));
    const QString text = sheet.traceView()->toPlainText();
    EXPECT_TRUE(text.contains("/home")) << text.toStdString();
    for (const char* secret : { "hunter2", "topsecret", "alsosecret" })
        EXPECT_FALSE(text.contains(QLatin1String(secret))) << secret << "\n" << text.toStdString();
    // The page body has been received but stays out of the view until the source button is
    // clicked.
    EXPECT_FALSE(text.contains("Welcome home"));
    QTest::mouseClick(sheet.sourceButton(), Qt::LeftButton);
    EXPECT_TRUE(sheet.traceView()->toPlainText().contains("Welcome home"));
    QTest::mouseClick(sheet.okButton(), Qt::LeftButton);
    EXPECT_FALSE(sheet.isVisible());
}
