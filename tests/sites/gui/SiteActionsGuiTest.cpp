/*
 * Runs the sites list, its action object and the sheets together over a few stored sites, with a
 * fake crawl and fake panes in place of real scanning. A test calls start first, then works the
 * rows or sheets as a person would and reads the outcome from the site collection, the form or
 * what the fake crawl recorded. Some actions finish only after events have run, so tests call
 * settle or wait for a condition before they check. The tests cover resuming a scan, editing and
 * copying sites, the orphan and page-search sheets, and thumbnails.
 */
#include "../SiteActionsFakes.h"
#include "../SitesFixture.h"

#include "platform/AppPaths.h"
#include "sites/KstvScanPanels.h"
#include "sites/KstvSiteActions.h"
#include "sites/KstvSitesListModel.h"
#include "sites/gui/KstvNewSiteSheet.h"
#include "sites/gui/KstvOrphanCheckSheet.h"
#include "sites/gui/KstvPageSearchSheet.h"
#include "sites/gui/KstvSiteSheets.h"

#include "sites/gui/KstvSitesPane.h"
#include "sites/gui/QBViewBasedTableView.h"
#include "sites/gui/TarvelinSitesTableRow.h"
#include <QKeyEvent>

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

namespace {

// Key presses, as a person types (a programmatic setText is not an edit).
void typeInto(QLineEdit* field, const QString& text)
{
    field->setFocus();
    // Selecting first makes the typed text replace what the field held.
    field->selectAll();
    for (const QChar character : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(character));
        QApplication::sendEvent(field, &press);
    }
}

QVariantMap site(const QString& id, const QString& name)
{
    return { { QStringLiteral("id"), id }, { QStringLiteral("name"), name },
        { QStringLiteral("startingUrl"), QStringLiteral("https://%1.test/").arg(id) } };
}

class SiteActionsGuiFixture : public SitesFixture {
protected:
    // Takes things down in the reverse of the order start built them. The window goes first with
    // the pane and sheets made on it, then the actions, which were given the list, then the list.
    // The base fixture, with the manager, goes last. If start never ran the pointers are null and
    // this does nothing.
    ~SiteActionsGuiFixture() override
    {
        delete window;
        actions.reset();
        list.reset();
    }

    // Builds the objects in the order they need each other: stored sites, list, actions, then the
    // pane and sheets. Call it once and before anything else in a test, because the pointers below
    // are null until then.
    void start(const QVariantList& sites)
    {
        // The folder setting is made before the sites are loaded and the list is filled from them.
        defaults->set(QStringLiteral("organiseIntoFolders"), false);
        startWithStoredSites(sites);
        list = std::make_unique<KstvSitesListModel>(*manager);
        list->initialiseFolderList();
        list->populateFileList();
        actions = std::make_unique<KstvSiteActions>(*manager, *list, crawl, panes);
        window = new QWidget;
        window->resize(700, 500);
        pane = new KstvSitesPane(*list, window);
        // The window has no layout, so the pane does not take its size from it and is given one
        // here.
        pane->resize(700, 500);
        pane->bindSiteActions(*actions);
        pane->sitesTable()->refresh();
        sheets = new KstvSiteSheets(*actions, window);
    }

    // The dialog must hold a button box with the requested button, as neither lookup is checked
    // for null.
    static QPushButton* button(QDialog* dialog, QDialogButtonBox::StandardButton which)
    {
        return dialog->findChild<QDialogButtonBox*>()->button(which);
    }

    static void settle()
    {
        // The second pass picks up work that handlers queued during the first.
        QApplication::processEvents();
        QApplication::processEvents();
    }

    // The actions work on these same objects, so a test can change a flag such as paused after
    // start and later read back what was asked of the crawl.
    FakeCrawlControl crawl;
    FakePanes panes;
    std::unique_ptr<KstvSitesListModel> list;
    std::unique_ptr<KstvSiteActions> actions;
    QWidget* window = nullptr;
    KstvSitesPane* pane = nullptr;
    KstvSiteSheets* sheets = nullptr;
};

}

// Clicking a row wires its buttons from the run state, and the data button then continues the
// paused scan; the menu items flip the site's settings.
TEST_F(SiteActionsGuiFixture, CurrentRowButtonsDriveTheActions)
{
    start({ site(QStringLiteral("a"), QStringLiteral("Alpha")), site(QStringLiteral("b"), QStringLiteral("Beta")) });
    // The state is set before the row is clicked, because the click is what sets up the row's
    // buttons from it.
    crawl.paused = true;
    TarvelinSitesTableRow* row = pane->sitesTable()->rowAtIndex(1);
    row->mainButton()->click();
    settle();
    // Making a row current can rebuild the table's rows, so the row is fetched again and the old
    // pointer is not used.
    row = pane->sitesTable()->rowAtIndex(1);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->showDataButton()->text(), QStringLiteral(" Continue"));
    EXPECT_FALSE(row->showDataButton()->isHidden());
    EXPECT_TRUE(row->clearData()->isVisible());

    row->showDataButton()->click();
    // The request reaches the crawl through the event loop, so the test waits for it.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return crawl.continued == 1; }));

    // The stored site has no checkImages value, so one trigger has to turn it on, both in the site
    // and in the menu's tick.
    row->checkImages()->trigger();
    const bool expected = true;
    EXPECT_EQ(collection->websiteWithID(QStringLiteral("b"))->value(QStringLiteral("checkImages")).toBool(), expected);
    EXPECT_EQ(row->checkImages()->isChecked(), expected);
}

// The row's edit item opens the name and URL fields; Return in one stores them.
TEST_F(SiteActionsGuiFixture, EditingARowThroughItsFields)
{
    start({ site(QStringLiteral("a"), QStringLiteral("Alpha")) });
    pane->sitesTable()->rowAtIndex(0)->mainButton()->click();
    settle();
    TarvelinSitesTableRow* row = pane->sitesTable()->rowAtIndex(0);
    row->editSite()->trigger();
    EXPECT_FALSE(row->name()->isReadOnly());
    row->name()->setText(QStringLiteral("Renamed"));
    // setText does not send editingFinished, so the test sends it in place of Return.
    Q_EMIT row->name()->editingFinished();
    settle();
    EXPECT_FALSE(list->editMode());
    EXPECT_EQ(collection->websiteWithID(QStringLiteral("a"))->value(QStringLiteral("name")), QStringLiteral("Renamed"));
}

// The new-site sheet's OK makes the site; input a scan cannot use keeps the sheet open with a
// message saying what is wrong, and makes none.
TEST_F(SiteActionsGuiFixture, NewSiteSheet)
{
    start({ site(QStringLiteral("a"), QStringLiteral("Alpha")) });
    KstvNewSiteSheet* sheet = sheets->newSiteSheet();
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_GE(sheet->urlField()->minimumWidth(), 400);

    // Each entry has one thing wrong: no address, a space in the host, or no name beside a good
    // address.
    const std::pair<const char*, const char*> refused[] = {
        { "", "Name" },
        { "http://exa mple.com/", "Name" },
        { "https://ok.test/", "" },
    };
    for (const auto& [url, name] : refused) {
        sheets->beginNewSite(QString::fromUtf8(url));
        sheet->nameField()->setText(QString::fromUtf8(name));
        button(sheet, QDialogButtonBox::Ok)->click();
        EXPECT_TRUE(sheet->isVisible()) << url;
        EXPECT_TRUE(sheet->problemLabel()->isVisible()) << url;
        EXPECT_FALSE(sheet->problemLabel()->text().isEmpty()) << url;
        EXPECT_EQ(collection->sites().size(), 1) << url;
        // Closing the sheet lets the next entry start from a closed one, so its visibility check
        // is not met by this round.
        sheet->reject();
    }

    sheets->beginNewSite(QStringLiteral("https://new.test/"));
    EXPECT_EQ(sheet->urlField()->text(), QStringLiteral("https://new.test/"));
    sheet->nameField()->setText(QStringLiteral("New"));
    button(sheet, QDialogButtonBox::Ok)->click();
    EXPECT_EQ(collection->sites().size(), 2);
    // The new site is also made the current one.
    EXPECT_EQ(manager->getNameForCurrentSite(), QStringLiteral("New"));
}

// A duplicate ends with every way its sheet closes without OK (Esc here): the next new site is
// a blank one, not a hidden copy.
TEST_F(SiteActionsGuiFixture, EscapeEndsADuplicate)
{
    start({ site(QStringLiteral("a"), QStringLiteral("Alpha")) });
    // The copy is taken from the current site, so one has to be selected first.
    manager->selectRow(0);
    actions->userDidPressCopyConfigButton();
    ASSERT_EQ(ui.newSiteUrls.size(), 1);
    // The fixture's ui only records that a sheet was asked for, so the test opens it with the
    // recorded address.
    sheets->beginNewSite(ui.newSiteUrls.first());
    KstvNewSiteSheet* sheet = sheets->newSiteSheet();
    ASSERT_TRUE(sheet->isVisible());
    ASSERT_TRUE(actions->copyingSettings());
    // QDialog answers Esc by rejecting, which is the path that has to end the copying.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(sheet, &escape);
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_FALSE(actions->copyingSettings());
}

// The orphan sheet edits the form's orphan fields (password hidden) and stays open while the
// details do not check out.
TEST_F(SiteActionsGuiFixture, OrphanSheetFieldsAndOk)
{
    start({ site(QStringLiteral("a"), QStringLiteral("Alpha")) });
    manager->selectRow(0);
    KstvOrphanCheckSheet* sheet = sheets->orphanSheet();
    // The sheet's widgets carry the names of the form's controls, so the same name finds both
    // sides.
    auto* server = sheet->findChild<QLineEdit*>(QStringLiteral("orphanftpserverField"));
    auto* password = sheet->findChild<QLineEdit*>(QStringLiteral("orphanftppasswordField"));
    auto* method = sheet->findChild<QWidget*>(QStringLiteral("orphanftpMethod"))->findChild<QButtonGroup*>();
    ASSERT_TRUE(server && password && method);
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);

    typeInto(server, QStringLiteral("ftp.a.test"));
    EXPECT_EQ(form().text(QStringLiteral("orphanftpserverField")), QStringLiteral("ftp.a.test"));
    // This goes the other way, from the form to the sheet's field.
    form().setText(QStringLiteral("orphanftpusernameField"), QStringLiteral("me"));
    EXPECT_EQ(sheet->findChild<QLineEdit*>(QStringLiteral("orphanftpusernameField"))->text(), QStringLiteral("me"));
    method->button(1)->click();
    EXPECT_EQ(form().selectedTag(QStringLiteral("orphanftpMethod")), 1);

    sheet->begin();
    crawl.detailsCheckOut = false;
    button(sheet, QDialogButtonBox::Ok)->click();
    EXPECT_TRUE(sheet->isVisible()) << "kept open for correction";
    crawl.detailsCheckOut = true;
    button(sheet, QDialogButtonBox::Ok)->click();
    EXPECT_FALSE(sheet->isVisible());
    // Exactly one scan is recorded, so the refused OK started none.
    EXPECT_EQ(crawl.newScans, QList<FinishAction> { FinishAction::OrphanCheck });
    // The site stores the method under an all lower-case key, unlike the control's name.
    EXPECT_EQ(collection->websiteWithID(QStringLiteral("a"))->value(QStringLiteral("orphanftpmethod")).toInt(), 1);
}

// The page-search sheet edits the search controls the crawl reads.
TEST_F(SiteActionsGuiFixture, PageSearchSheetFields)
{
    start({ site(QStringLiteral("a"), QStringLiteral("Alpha")) });
    KstvPageSearchSheet* sheet = sheets->pageSearchSheet();
    auto* terms = sheet->findChild<QPlainTextEdit*>(QStringLiteral("filterSitemapByTerm"));
    auto* reading = sheet->findChild<QComboBox*>(QStringLiteral("multipleSearchTerms"));
    auto* reverse = sheet->findChild<QCheckBox*>(QStringLiteral("reverseSearch"));
    ASSERT_TRUE(terms && reading && reverse);
    EXPECT_EQ(reading->count(), 3);
    terms->setPlainText(QStringLiteral("one\ntwo"));
    reading->setCurrentIndex(1);
    // As with any combo box, activated has to be sent by hand after the index is set in code.
    Q_EMIT reading->activated(1);
    reverse->click();
    EXPECT_EQ(form().text(QStringLiteral("filterSitemapByTerm")), QStringLiteral("one\ntwo"));
    EXPECT_EQ(form().selectedTag(QStringLiteral("multipleSearchTerms")), 1);
    EXPECT_TRUE(form().isOn(QStringLiteral("reverseSearch")));

    sheet->begin();
    button(sheet, QDialogButtonBox::Ok)->click();
    EXPECT_FALSE(sheet->isVisible());
    // This scan may start after OK has returned, so the test waits for it before comparing the
    // list.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !crawl.newScans.isEmpty(); }));
    EXPECT_EQ(crawl.newScans, QList<FinishAction> { FinishAction::PageSearch });
}

// A thumbnail written for a site shows in its row at once; before that the row shows the default
// image.
TEST_F(SiteActionsGuiFixture, WrittenThumbnailShowsInItsRow)
{
    start({ site(QStringLiteral("a"), QStringLiteral("Alpha")) });
    TarvelinSitesTableRow* row = pane->sitesTable()->rowAtIndex(0);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->imageView()->pixmap().size(), QSize(192, 128));

    const QString folder = AppPaths::subfolder(AppPaths::Subfolder::Thumbs);
    ASSERT_TRUE(QDir().mkpath(folder));
    QImage thumbnail(40, 30, QImage::Format_RGB32);
    thumbnail.fill(Qt::red);
    const QString file = manager->getThumbForFile(manager->fileList().first().toMap()).file;
    // With no thumbnail on disk the manager returns an empty path, which confirms that the image
    // seen above was the default.
    ASSERT_TRUE(file.isEmpty()) << "no file yet";
    const QString path = QDir(folder).filePath(
        KstvConfigManager::filenameFromURL(QStringLiteral("https://a.test/")) + QStringLiteral(".tiff"));
    // The format is given explicitly, so the file holds PNG data under a .tiff name. Showing it
    // depends on the image type being read from the content and not the extension.
    ASSERT_TRUE(thumbnail.save(path, "PNG"));

    pane->thumbnailWritten(QStringLiteral("a"));
    // The same row object now shows 40 by 30, which differs from the default 192 by 128, so the
    // picture was replaced in place and not scaled.
    EXPECT_EQ(row->imageView()->pixmap().size(), QSize(40, 30));
}
