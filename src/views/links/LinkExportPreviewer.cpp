/*
 * Runs the sheet that exports one of the four link views to HTML or CSV. Its controls change the
 * window's own views through the pane, and changes in those views come back as signals that redraw
 * the row count and the preview. OK takes a snapshot of the chosen view, asks for a path and hands
 * both to the job, whose finished signal leads to exportDidFinish(), which closes the sheet. While
 * the job runs, Cancel only asks it to stop, and the sheet closes through the same finishing path.
 * The button ids of the table choice are the view tags 1 to 4 used throughout.
 */
#include "views/links/LinkExportPreviewer.h"

#include "lists/TableWriterOptions.h"
#include "platform/Localiser.h"
#include "platform/Log.h"
#include "views/core/LinkExportJob.h"
#include "views/core/LinkExportSnapshot.h"
#include "views/links/LinkResultsModel.h"
#include "views/links/LinkResultsPane.h"
#include "views/widgets/ColumnChooserButton.h"
#include "views/widgets/ResultTreeView.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using View = LinkResultsPane::View;
using Format = LinkExportRules::Format;

// The highest view tag as well as the flat view's, so range checks and the loop over all views end
// here.
constexpr int flatTag = 4;

// Tags count from 1 and View values from 0, so tag 4 becomes View(3). Callers check the range
// first, since a tag of -1 (nothing checked) would give a value outside the enum.
View viewOfTag(int tag) { return View(tag - 1); }

// The shown columns of a view in their display order, as the export names them.
QList<LinkExportSnapshot::Column> shownColumns(const QTreeView& tree, const LinkResultsModel& results)
{
    // Walks the header by visual position, so columns the person has dragged come out in the order
    // they see. The logical index is kept with each column because the model's cells are addressed
    // by it.
    QList<LinkExportSnapshot::Column> columns;
    const QHeaderView* header = tree.header();
    const QList<LinkColumnSpec>& specs = results.columnSpecs();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        // The second test keeps a header section without a spec from indexing past the end of the
        // list.
        if (header->isSectionHidden(logical) || logical >= specs.size())
            continue;
        columns.append({ logical,
            { specs[logical].identifier, localised(specs[logical].title), header->sectionSize(logical), false } });
    }
    return columns;
}

}

LinkExportPreviewer::LinkExportPreviewer(LinkResultsPane& pane, Defaults& defaults, QWidget* window)
    : QDialog(window)
    , m_pane(pane)
    , m_defaults(defaults)
    , m_job(new LinkExportJob(this))
{
    setObjectName(QStringLiteral("linkExportSheet"));
    setWindowTitle(localised(QStringLiteral("Export links")));
    setWindowModality(Qt::WindowModal);
    build();
    connect(m_job, &LinkExportJob::progressed, m_progress, &QProgressBar::setValue);
    connect(m_job, &LinkExportJob::finished, this, &LinkExportPreviewer::exportDidFinish);

    // The row count and the preview follow every change of the views, including this sheet's.
    const auto queueRefresh = [this] {
        // A hidden sheet needs no updates, since showPreview() refreshes when it opens. A refresh
        // already queued will pick up this change too, so expanding a hundred rows in one go costs
        // one refresh.
        if (m_refreshQueued || !isVisible())
            return;
        m_refreshQueued = true;
        // The zero timer waits for the event loop, by which time the view has finished the change
        // that sent the signal. The flag is cleared before refresh() so that a change arriving
        // during it can queue another.
        QTimer::singleShot(0, this, [this] {
            m_refreshQueued = false;
            refresh();
        });
    };
    connect(&m_pane, &LinkResultsPane::viewsUpdated, this, queueRefresh);
    // The sheet listens to all four views, not just the chosen one, so switching tables needs no
    // reconnecting.
    for (int tag = 1; tag <= flatTag; ++tag) {
        QTreeView* tree = m_pane.treeView(viewOfTag(tag));
        QAbstractItemModel* model = m_pane.model(viewOfTag(tag));
        connect(tree, &QTreeView::expanded, this, queueRefresh);
        connect(tree, &QTreeView::collapsed, this, queueRefresh);
        connect(model, &QAbstractItemModel::modelReset, this, queueRefresh);
        connect(model, &QAbstractItemModel::layoutChanged, this, queueRefresh);
        connect(model, &QAbstractItemModel::rowsInserted, this, queueRefresh);
        connect(model, &QAbstractItemModel::rowsRemoved, this, queueRefresh);
        connect(tree->header(), &QHeaderView::sectionMoved, this, queueRefresh);
    }
}

LinkExportPreviewer::~LinkExportPreviewer() = default;

void LinkExportPreviewer::setServices(Services services) { m_services = std::move(services); }

void LinkExportPreviewer::build()
{
    auto* layout = new QVBoxLayout(this);

    auto* choices = new QHBoxLayout;
    auto* tableBox = new QGroupBox(localised(QStringLiteral("Export")), this);
    auto* tableLayout = new QVBoxLayout(tableBox);
    m_tables = new QButtonGroup(this);
    // These numbers become the button ids, which checkedId() returns and idClicked passes to
    // tableChanged(). They must stay in step with viewOfTag().
    const std::pair<int, const char*> tables[]
        = { { 1, "By link" }, { 2, "By page" }, { 3, "By status" }, { flatTag, "Flat view" } };
    for (const auto& [tag, title] : tables) {
        auto* button = new QRadioButton(localised(QString::fromLatin1(title)), tableBox);
        button->setObjectName(QStringLiteral("exportTable%1").arg(tag));
        m_tables->addButton(button, tag);
        tableLayout->addWidget(button);
    }
    auto* formatBox = new QGroupBox(localised(QStringLiteral("Format")), this);
    auto* formatLayout = new QVBoxLayout(formatBox);
    m_formats = new QButtonGroup(this);
    // The enum value serves as the button id, so format() can cast the checked id straight back.
    const std::pair<Format, const char*> formats[] = { { Format::Html, "HTML" }, { Format::Csv, "CSV" } };
    for (const auto& [format, title] : formats) {
        auto* button = new QRadioButton(localised(QString::fromLatin1(title)), formatBox);
        button->setObjectName(QStringLiteral("exportFormat%1").arg(int(format)));
        m_formats->addButton(button, int(format));
        formatLayout->addWidget(button);
    }
    auto* optionsLayout = new QVBoxLayout;
    m_badOnly = new QCheckBox(localised(QStringLiteral("Bad links only")), this);
    m_badOnly->setObjectName(QStringLiteral("exportBadOnly"));
    m_expandRows = new QCheckBox(localised(QStringLiteral("Expand rows")), this);
    m_expandRows->setObjectName(QStringLiteral("exportExpandRows"));
    m_columns = new QToolButton(this);
    m_columns->setObjectName(QStringLiteral("exportColumns"));
    m_columns->setText(localised(QStringLiteral("Columns")));
    m_columns->setPopupMode(QToolButton::InstantPopup);
    optionsLayout->addWidget(m_badOnly);
    optionsLayout->addWidget(m_expandRows);
    optionsLayout->addWidget(m_columns);
    optionsLayout->addStretch(1);
    choices->addWidget(tableBox);
    choices->addWidget(formatBox);
    choices->addLayout(optionsLayout, 1);
    layout->addLayout(choices);

    m_preview = new QTableWidget(this);
    m_preview->setObjectName(QStringLiteral("exportPreview"));
    m_preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_preview->verticalHeader()->hide();
    m_preview->setMinimumHeight(120);
    layout->addWidget(m_preview, 1);
    m_rowCount = new QLabel(this);
    m_rowCount->setObjectName(QStringLiteral("exportRowCount"));
    layout->addWidget(m_rowCount);

    auto* buttons = new QHBoxLayout;
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("exportProgress"));
    m_progress->setRange(0, 100);
    m_progress->setTextVisible(false);
    m_cancel = new QPushButton(localised(QStringLiteral("Cancel")), this);
    m_cancel->setObjectName(QStringLiteral("exportCancel"));
    m_ok = new QPushButton(localised(QStringLiteral("OK")), this);
    m_ok->setObjectName(QStringLiteral("exportOK"));
    m_ok->setDefault(true);
    buttons->addWidget(m_progress, 1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_ok);
    layout->addLayout(buttons);
    resize(720, 420);

    // The check boxes report toggled, which also fires when code sets them, so prepare() has to
    // block it. The table buttons report idClicked, which fires for clicks only, so selectTable()
    // calls tableChanged() itself.
    connect(m_badOnly, &QCheckBox::toggled, this, &LinkExportPreviewer::badOnlyChanged);
    connect(m_expandRows, &QCheckBox::toggled, this, &LinkExportPreviewer::expandRowsChanged);
    connect(m_tables, &QButtonGroup::idClicked, this, &LinkExportPreviewer::tableChanged);
    connect(m_ok, &QPushButton::clicked, this, &LinkExportPreviewer::theSheetOK);
    connect(m_cancel, &QPushButton::clicked, this, &LinkExportPreviewer::theSheetCancel);
}

void LinkExportPreviewer::showPreview(Format format)
{
    // Preparing again during an export would reset the progress bar and enable OK while the job is
    // still writing.
    if (isExporting())
        return;
    prepare();
    selectFormat(format);
    open();
    // Called directly because the queued refreshes are dropped while the sheet is hidden, so
    // changes made by prepare() have not been drawn yet.
    refresh();
}

void LinkExportPreviewer::prepare()
{
    // Every opening starts on the flat view with the window's bad-links choice.
    {
        // Without the blockers a box that changes here would run its handler: unticking "Expand
        // rows" would collapse the window's outlines merely because the sheet was opened.
        const QSignalBlocker badBlock(m_badOnly);
        const QSignalBlocker expandBlock(m_expandRows);
        m_badOnly->setChecked(m_pane.badOnlyBox()->isChecked());
        m_expandRows->setChecked(false);
    }
    // The flat view has no child rows to expand; tableChanged() enables the box for the other
    // tables.
    m_expandRows->setEnabled(false);
    m_progress->setValue(0);
    m_tables->button(flatTag)->setChecked(true);
    m_pane.setFrontView(View::Flat);
    m_ok->setEnabled(true);
    updateColumnChooser();
}

int LinkExportPreviewer::tableTag() const { return m_tables->checkedId(); }

void LinkExportPreviewer::selectTable(int tag)
{
    // A tag without a button changes nothing.
    if (QAbstractButton* button = m_tables->button(tag)) {
        button->setChecked(true);
        tableChanged(tag);
    }
}

Format LinkExportPreviewer::format() const { return Format(m_formats->checkedId()); }

void LinkExportPreviewer::selectFormat(Format format)
{
    if (QAbstractButton* button = m_formats->button(int(format)))
        button->setChecked(true);
}

bool LinkExportPreviewer::isExporting() const { return m_job->isRunning(); }

QTreeView* LinkExportPreviewer::activeView() const
{
    const int tag = tableTag();
    // checkedId() is -1 when no table is checked, and such a tag must not reach the pane's lookup.
    if (tag < 1 || tag > flatTag)
        return nullptr;
    return m_pane.treeView(viewOfTag(tag));
}

qint64 LinkExportPreviewer::numberOfRows() const
{
    const int tag = tableTag();
    QTreeView* tree = activeView();
    if (!tree)
        return 0;
    const QAbstractItemModel& model = *m_pane.model(viewOfTag(tag));
    // Flat rows have no children, so the model's own count is the answer and no walk is needed.
    if (tag == flatTag)
        return model.rowCount();
    // Counts as the tree shows it: a top-level row with five children adds six when expanded and
    // one when collapsed.
    return LinkExportSnapshot::countRows(model, [tree](const QModelIndex& index) { return tree->isExpanded(index); });
}

// A changed tick runs the pane's filterChanged() through the box's toggled signal. That marks
// every tab stale and filters the front one before control returns here.
void LinkExportPreviewer::badOnlyChanged(bool on)
{
    // The window's own box refilters its views; the count follows when they have reloaded.
    m_pane.badOnlyBox()->setChecked(on);
    refresh();
}

void LinkExportPreviewer::expandRowsChanged(bool on)
{
    // All three outlines follow the box, whichever table is chosen, so switching between them
    // keeps the same expansion.
    for (View view : { View::ByPage, View::ByLink, View::ByStatus }) {
        QTreeView* tree = m_pane.treeView(view);
        if (on)
            tree->expandAll();
        else
            tree->collapseAll();
    }
    refresh();
}

void LinkExportPreviewer::tableChanged(int tag)
{
    // Keeps the box in step with the table, as only the flat view has nothing to expand.
    m_expandRows->setEnabled(tag != flatTag);
    // Bringing a tab to the front makes the pane apply any filter that tab still owes, so this has
    // to come before refresh() counts its rows.
    if (tag >= 1 && tag <= flatTag)
        m_pane.setFrontView(viewOfTag(tag));
    updateColumnChooser();
    refresh();
}

void LinkExportPreviewer::updateColumnChooser()
{
    // By page and by status are written with the columns they show; the by-link and flat views'
    // own choosers are offered here, so a pick changes the view itself.
    const int tag = tableTag();
    // Only these two tables lend their chooser; for the others the button is disabled and keeps
    // whatever menu it had.
    const bool chooses = tag == 1 || tag == flatTag;
    m_columns->setEnabled(chooses);
    if (!chooses)
        return;
    QMenu* menu = m_pane.columnChooser(viewOfTag(tag))->menu();
    // Connecting the same menu twice would refresh twice for each pick.
    if (m_columns->menu() == menu)
        return;
    // The old menu belongs to the pane and lives on, so only this sheet's connection is dropped.
    // Naming the receiver is enough, because the lambda below is connected with this sheet as its
    // context.
    if (QMenu* old = m_columns->menu())
        disconnect(old, &QMenu::triggered, this, nullptr);
    m_columns->setMenu(menu);
    // The signals connected in the constructor do not report a column being shown or hidden, so a
    // pick in the menu needs its own refresh.
    connect(menu, &QMenu::triggered, this, [this] { refresh(); });
}

void LinkExportPreviewer::refresh()
{
    m_rowCount->setText(LinkExportRules::rowCountLabel(numberOfRows()));
    // clear() empties cells and headers but keeps the table's dimensions, which is why the branch
    // without a view sets both to zero.
    m_preview->clear();
    QTreeView* tree = activeView();
    if (!tree) {
        m_preview->setColumnCount(0);
        m_preview->setRowCount(0);
        return;
    }
    const View view = viewOfTag(tableTag());
    const QList<LinkExportSnapshot::Column> columns = shownColumns(*tree, *m_pane.resultsModel(view));
    // Takes the same kind of copy as go(), but cut off at previewRows and without the label colour
    // role. The flat view passes -1 as its outline column because it has none; the others pass
    // column 0.
    const LinkExportSnapshot rows = LinkExportSnapshot::take(
        *m_pane.model(view), columns, view == View::Flat ? -1 : 0,
        [tree](const QModelIndex& index) { return tree->isExpanded(index); }, -1, LinkExportRules::previewRows);
    m_preview->setColumnCount(int(columns.size()));
    m_preview->setRowCount(int(rows.numberOfRows()));
    // Preview columns are numbered by position in the list, not by logical index: a view showing
    // logical columns 2 and 0, in that order, fills preview columns 0 and 1.
    for (int column = 0; column < columns.size(); ++column) {
        m_preview->setHorizontalHeaderItem(column, new QTableWidgetItem(columns[column].column.title));
        m_preview->setColumnWidth(column, columns[column].column.width);
    }
    for (qint64 row = 0; row < rows.numberOfRows(); ++row) {
        const QStringList& cells = rows.rowCells(row);
        for (int column = 0; column < cells.size(); ++column) {
            // Child rows read indented in the outline column, as the export writes them.
            const bool indent = rows.isChildRow(row) && column == rows.outlineColumnIndex();
            m_preview->setItem(int(row), column, new QTableWidgetItem(indent ? u'\t' + cells[column] : cells[column]));
        }
    }
}

void LinkExportPreviewer::theSheetOK()
{
    // theSheetOK() is public, so a disabled OK button alone would not keep a second export from
    // starting.
    if (isExporting())
        return;
    // The check uses the rows shown right now, expanded children included, together with the
    // sheet's own bad-links choice.
    if (LinkExportRules::warnsOfLargeExport(numberOfRows(), m_badOnly->isChecked())) {
        // A supplied service replaces the message box; otherwise the lambda is built and called on
        // the spot, so both branches give a bool.
        const bool goOn = m_services.confirmLargeExport ? m_services.confirmLargeExport() : [this] {
            QMessageBox box(QMessageBox::Warning, localised(QStringLiteral("Large export")),
                localised(
                    QStringLiteral("With the present settings, the exported file will contain a very large number "
                                   "of links, many of which may be OK. If you continue, there may be problems "
                                   "generating or displaying the file. Consider cancelling and showing bad "
                                   "links only before generating this report.")),
                QMessageBox::NoButton, this);
            QPushButton* cancel = box.addButton(localised(QStringLiteral("Cancel")), QMessageBox::RejectRole);
            box.addButton(localised(QStringLiteral("Continue")), QMessageBox::AcceptRole);
            // Pressing Enter cancels, so a very large export needs a deliberate choice. Escape
            // counts as Cancel too, being the box's only button with the reject role.
            box.setDefaultButton(cancel);
            box.exec();
            return box.clickedButton() != cancel;
        }();
        if (!goOn)
            return;
    }
    go();
}

void LinkExportPreviewer::go()
{
    // The raw id is tested before the cast, since it is -1 when no format is checked.
    const int formatTag = m_formats->checkedId();
    QTreeView* tree = activeView();
    if ((formatTag != int(Format::Html) && formatTag != int(Format::Csv)) || !tree)
        return;
    const Format chosen = Format(formatTag);
    // The copy is taken now, before the file is asked for, so the file holds what the view showed
    // when OK was pressed.
    const View view = viewOfTag(tableTag());
    // Unlike the preview this takes every row, along with the label colours. The shared pointer
    // passes to the job, which then works on the copy while the views are free to change.
    auto snapshot = std::make_shared<LinkExportSnapshot>(LinkExportSnapshot::take(
        *m_pane.model(view), shownColumns(*tree, *m_pane.resultsModel(view)), view == View::Flat ? -1 : 0,
        [tree](const QModelIndex& index) { return tree->isExpanded(index); }, LinkModelRoles::LabelColourRole));
    snapshot->setWriterOptions(TableWriterOptions::fromUserDefaults(m_defaults));

    const QString extension = LinkExportRules::fileExtension(chosen);
    // With the extension "csv" the dialog suggests links.csv and its filter reads "CSV (*.csv)".
    const QString path = m_services.chooseFile
        ? m_services.chooseFile(chosen)
        : QFileDialog::getSaveFileName(this, localised(QStringLiteral("Export links")),
            QStringLiteral("links.") + extension, QStringLiteral("%1 (*.%2)").arg(extension.toUpper(), extension));
    // Backing out of the file dialog leaves the sheet open with its choices and drops the
    // snapshot.
    if (path.isEmpty())
        return;
    // Kept until exportDidFinish(), because the job's result carries no path.
    m_path = path;
    m_progress->setValue(0);
    // OK stays off until exportDidFinish() turns it on again.
    m_ok->setEnabled(false);
    m_job->start(std::move(snapshot), chosen, path);
}

void LinkExportPreviewer::exportDidFinish(const Result<void>& result)
{
    m_ok->setEnabled(true);
    m_progress->setValue(0);
    // A cancelled export also arrives as an error, but the person asked for it, so it is neither
    // logged nor reported.
    if (!result.ok() && result.error().kind != ErrorKind::Cancelled) {
        Log::line(0, QStringLiteral("Error writing the link export: %1").arg(result.error().message));
        if (m_services.reportFailure)
            m_services.reportFailure(result.error().message);
        else
            QMessageBox::warning(this, localised(QStringLiteral("Export links")), result.error().message);
    }
    // The path is copied out and the member cleared before the signal goes out, so a listener that
    // starts another export does not have its new path wiped afterwards.
    const QString path = m_path;
    m_path.clear();
    // Closing goes through done(), since reject() is overridden to deal with a running job. The
    // sheet is closed before listeners hear of the result.
    done(result.ok() ? QDialog::Accepted : QDialog::Rejected);
    Q_EMIT exportFinished(result, path);
}

void LinkExportPreviewer::theSheetCancel() { reject(); }

// The Cancel button, the Escape key and closing the dialog all arrive here, so each of them treats
// a running export alike.
void LinkExportPreviewer::reject()
{
    // A running export ends through its own report, having written nothing.
    if (isExporting()) {
        // Returning without closing keeps the sheet up until the job reports back and
        // exportDidFinish() closes it.
        m_job->cancel();
        return;
    }
    m_progress->setValue(0);
    QDialog::reject();
}

#include "moc_LinkExportPreviewer.cpp"
