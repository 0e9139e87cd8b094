/*
 * Builds and runs the window that shows one scan record, its inbound links and its redirect chain.
 * The constructor creates the widgets, then fills them from the record, attaches the table model
 * and subscribes to status notifications, which later rewrite the status fields. A choice in the
 * table is kept as a position in the record's inbound list, not as a table row, and the page
 * actions work from that position. Rechecks, opening addresses, routes and marking as fixed go
 * through the shared `KstvInspectors`, which must outlive the window because it is held by
 * reference and used again in the destructor.
 */
#include "views/inspectors/KstvLinkInspectorWindowController.h"

#include "model/KstvUrl.h"
#include "model/ModelSettings.h"
#include "platform/Localiser.h"
#include "platform/Log.h"
#include "views/inspectors/KstvInspectors.h"
#include "views/inspectors/KstvOccurrencesTableModel.h"
#include "views/inspectors/core/KstvLinkInspectorRows.h"
#include "views/widgets/ColumnChooserButton.h"
#include "views/widgets/UrlColumnFitter.h"

#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// A read-only line edit, unlike a disabled one, still lets the user select and copy its text.
QLineEdit* factField(QWidget* parent, const QString& name)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setReadOnly(true);
    return field;
}

// Four decimals are always written, so 0.25 gives "0.2500 sec".
QString responseTimeText(double seconds) { return QStringLiteral("%1 sec").arg(seconds, 0, 'f', 4); }

// A window never opens larger than most of the screen it is on.
QSize largestWindowSize(const QWidget& window)
{
    // A window may have no screen of its own, so the primary one stands in; with no screen at all,
    // the maximum widget size means no limit.
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return { QWIDGETSIZE_MAX, QWIDGETSIZE_MAX };
    // The available geometry leaves out areas such as a task bar. For 1920 by 1040 the limit is
    // 1728 by 936.
    return screen->availableGeometry().size() * 0.9;
}

} // namespace

// `record` is kept as a plain pointer and is not owned. The widgets must exist before
// `windowDidLoad` writes to them, so `buildWindow` runs first.
KstvLinkInspectorWindowController::KstvLinkInspectorWindowController(
    KstvInspectors& inspectors, KstvUrl* record, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_inspectors(inspectors)
    , m_lcurl(record)
{
    ++s_live;
    // Closing deletes the window, so code that may run later must not keep a bare pointer to it;
    // the recheck callback uses a `QPointer` for this reason.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("KstvLinkInspectorWindow"));
    setWindowTitle(localised(QStringLiteral("Link Inspector")));
    buildWindow();
    windowDidLoad();
}

KstvLinkInspectorWindowController::~KstvLinkInspectorWindowController()
{
    // The observer's callback captures `this`, so its registration must end with the window.
    Notifications::shared().removeObserver(m_statusObserver);
    // A recheck still running completes and updates the record, but no longer animates a spinner
    // of this window.
    m_inspectors.forgetSpinner(m_recheck);
    --s_live;
}

// Creates the widgets and their connections without reading the record, so it works for a null
// record too. Whatever depends on the record or on the table's model is left to `windowDidLoad`.
void KstvLinkInspectorWindowController::buildWindow()
{
    auto* layout = new QVBoxLayout(this);
    auto* facts = new QFormLayout;
    m_linkUrl = factField(this, QStringLiteral("inspectorLinkURL"));
    m_status = factField(this, QStringLiteral("inspectorStatus"));
    m_redir = factField(this, QStringLiteral("inspectorRedir"));
    m_responseTime = factField(this, QStringLiteral("inspectorResponseTime"));
    m_timeStamp = factField(this, QStringLiteral("inspectorTimeStamp"));
    facts->addRow(localised(QStringLiteral("Link URL")), m_linkUrl);
    auto* statusRow = new QHBoxLayout;
    statusRow->addWidget(m_status, 1);
    m_spinner = new QProgressBar(this);
    m_spinner->setObjectName(QStringLiteral("inspectorRecheckingIndicator"));
    // An equal minimum and maximum of 0 makes the bar a busy indicator, which suits a request
    // whose progress is unknown.
    m_spinner->setRange(0, 0);
    m_spinner->setMaximumWidth(60);
    m_spinner->setTextVisible(false);
    m_spinner->hide();
    statusRow->addWidget(m_spinner);
    facts->addRow(localised(QStringLiteral("Status")), statusRow);
    auto* redirectRow = new QHBoxLayout;
    redirectRow->addWidget(m_redir, 1);
    m_redirectButton = new QPushButton(QStringLiteral("0"), this);
    m_redirectButton->setObjectName(QStringLiteral("redirectButton"));
    m_redirectButton->setToolTip(localised(QStringLiteral("Redirect chain")));
    connect(m_redirectButton, &QPushButton::clicked, this, &KstvLinkInspectorWindowController::showRedirectWindow);
    redirectRow->addWidget(m_redirectButton);
    facts->addRow(localised(QStringLiteral("Redirected to")), redirectRow);
    facts->addRow(localised(QStringLiteral("Response time")), m_responseTime);
    facts->addRow(localised(QStringLiteral("Time stamp")), m_timeStamp);
    layout->addLayout(facts);

    auto* actions = new QHBoxLayout;
    // Makes a button whose click calls the given member function, and adds it to `row`. It returns
    // the button so that a caller can adjust it, as is done for the highlight button.
    auto button = [this](QHBoxLayout* row, const QString& title, const QString& name,
                      void (KstvLinkInspectorWindowController::*action)()) {
        auto* b = new QPushButton(localised(title), this);
        b->setObjectName(name);
        connect(b, &QPushButton::clicked, this, action);
        row->addWidget(b);
        return b;
    };
    using Self = KstvLinkInspectorWindowController;
    button(actions, QStringLiteral("Recheck"), QStringLiteral("recheckButton"), &Self::recheck);
    button(actions, QStringLiteral("Visit"), QStringLiteral("inspectorVisit"), &Self::visitLink);
    button(actions, QStringLiteral("Mark as fixed"), QStringLiteral("markAsFixedButton"), &Self::markAsFixedMenuItem);
    actions->addStretch(1);
    m_nextBadLinkButton = new QPushButton(localised(QStringLiteral("Next bad link")), this);
    m_nextBadLinkButton->setObjectName(QStringLiteral("nextBadLinkButton"));
    connect(m_nextBadLinkButton, &QPushButton::clicked, this, [this] { m_inspectors.inspectNextBadLink(this); });
    actions->addWidget(m_nextBadLinkButton);
    layout->addLayout(actions);

    auto* tableBar = new QHBoxLayout;
    tableBar->addWidget(new QLabel(localised(QStringLiteral("Links to this URL")), this));
    tableBar->addStretch(1);
    m_columnChooser = new ColumnChooserButton(ColumnChooserKind::LinkInspector, m_inspectors.defaults(), this);
    m_columnChooser->setObjectName(QStringLiteral("inspectorColumns"));
    tableBar->addWidget(m_columnChooser);
    layout->addLayout(tableBar);
    m_onPage = new QTableView(this);
    m_onPage->setObjectName(QStringLiteral("inspectorOnPage"));
    m_onPage->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_onPage->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_onPage->verticalHeader()->hide();
    m_onPage->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(m_onPage, 1);

    auto* pageActions = new QHBoxLayout;
    button(pageActions, QStringLiteral("Visit page"), QStringLiteral("visitOnPageButton"), &Self::visitOnPage);
    button(pageActions, QStringLiteral("Locate"), QStringLiteral("locateButton"), &Self::locate);
    QPushButton* highlight
        = button(pageActions, QStringLiteral("Highlight"), QStringLiteral("inspectorHighlight"), &Self::highlight);
    highlight->setVisible(m_inspectors.canHighlight());
    pageActions->addStretch(1);
    layout->addLayout(pageActions);

    // The widget context limits this shortcut to the moments when the table has the focus, so the
    // copy key keeps its usual meaning in the text fields.
    auto* copy = new QShortcut(QKeySequence::Copy, m_onPage, nullptr, nullptr, Qt::WidgetShortcut);
    connect(copy, &QShortcut::activated, this, &KstvLinkInspectorWindowController::copyOccurrencesToClipboard);
}

void KstvLinkInspectorWindowController::windowDidLoad()
{
    // Without a record the fields stay empty, and no model, fitter or status observer is created.
    // Other methods therefore check `m_lcurl`, `m_occurrences` or `m_pageColumnFitter` before
    // using them.
    if (!m_lcurl) {
        Log::line(1, QStringLiteral("KstvLinkInspectorWindowController lcurl is nil"));
        return;
    }
    m_linkUrl->setText(m_lcurl->getLinkUrl());
    m_status->setText(m_lcurl->getStatus(m_inspectors.displaySettings()));
    m_redir->setText(m_lcurl->getRedir());
    // A time of 0 or less counts as not measured and leaves the field blank.
    m_responseTime->setText(m_lcurl->getResponsetime() > 0 ? responseTimeText(m_lcurl->getResponsetime()) : QString());
    m_timeStamp->setText(m_lcurl->getFieldByName(QStringLiteral("timestamp"), m_inspectors.displaySettings()));

    // The page title preference is passed as a function, not as a value, so the model can read the
    // current setting whenever it asks. The window is the model's parent and deletes it.
    m_occurrences = new KstvOccurrencesTableModel(
        *m_lcurl, [this] { return m_inspectors.displayPageTitle(); }, this);
    m_onPage->setModel(m_occurrences);
    // No sort indicator at first: the list shows in the order the links were found.
    m_onPage->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    // Enabling sorting sorts at once by the header's current indicator, so the indicator has to be
    // cleared before this call.
    m_onPage->setSortingEnabled(true);
    const QList<KstvOccurrencesTableModel::Column>& columns = m_occurrences->columns();
    // The header has sections only once the model is set, so hiding columns must come after
    // `setModel`.
    for (int column = 0; column < columns.size(); ++column)
        m_onPage->setColumnHidden(column, columns.at(column).hiddenByDefault);
    m_columnChooser->setHeader(m_onPage->horizontalHeader());
    m_columnChooser->setUpColumns();
    // The page each link appears on is the column that holds addresses.
    m_pageColumnFitter = new UrlColumnFitter(*m_onPage, *m_onPage->horizontalHeader(), { 0 });
    m_pageColumnFitter->fitNow();
    connect(
        m_onPage, &QTableView::doubleClicked, this, [this](const QModelIndex& index) { doubleClickRow(index.row()); });
    // `setModel` creates the selection model, so this connection cannot be made in `buildWindow`.
    connect(m_onPage->selectionModel(), &QItemSelectionModel::selectionChanged, this,
        &KstvLinkInspectorWindowController::selectionChanged);
    // A model reset clears the selection without emitting `selectionChanged`, so the reset is
    // connected too; otherwise a position chosen earlier would remain in use.
    connect(m_occurrences, &QAbstractItemModel::modelReset, this, &KstvLinkInspectorWindowController::selectionChanged);

    // The count serves as the button's text, and a record with no redirects gets a disabled "0".
    const int hops = int(m_lcurl->getRedirTable().size());
    m_redirectButton->setText(QString::number(hops));
    m_redirectButton->setEnabled(hops > 0);
    m_lastClickedOnPage = -1;

    m_statusObserver = Notifications::shared().addObserver(
        QStringLiteral("KstvUrlStatusUpdated"), nullptr, [this](const Notification&) { shouldUpdateStatus(); }, this);
    // This comes last because `sizeHint` takes the table's width into account only once the column
    // fitter exists.
    resize(sizeHint());
}

// The hint is the layout's own size, raised to the table's content width plus margins and to a
// height of 520, then cut to the screen limit. With a base of 400 by 300, content of 900 and
// margins of 9 on each side, 918 by 520 is wanted; on an available area of 1000 by 600 the result
// is 900 by 520.
QSize KstvLinkInspectorWindowController::sizeHint() const
{
    const QSize base = QWidget::sizeHint();
    if (!m_pageColumnFitter)
        return base;
    const QMargins margins = layout() ? layout()->contentsMargins() : QMargins();
    // Room for the table's columns as they open and for a few rows of links.
    QSize wanted(std::max(base.width(), m_pageColumnFitter->contentWidth() + margins.left() + margins.right()),
        std::max(base.height(), 520));
    return wanted.boundedTo(largestWindowSize(*this));
}

// Turns the selected table row into a position in the inbound list, which stays right when the
// table is sorted differently. If sorting puts the third link found in row 0, selecting that row
// stores 2. With several rows selected, the first one the selection model lists is used, which
// need not be the topmost.
void KstvLinkInspectorWindowController::selectionChanged()
{
    const QModelIndexList rows
        = m_onPage->selectionModel() ? m_onPage->selectionModel()->selectedRows() : QModelIndexList();
    m_lastClickedOnPage = rows.isEmpty() ? -1 : m_occurrences->positionAt(rows.first().row());
}

// Runs for each status notification, whichever record it concerns, and reads this window's own
// record again. When no time above 0 is available, the response time shown before is left in
// place.
void KstvLinkInspectorWindowController::shouldUpdateStatus()
{
    if (!m_lcurl)
        return;
    m_status->setText(m_lcurl->getStatus(m_inspectors.displaySettings()));
    m_redir->setText(m_lcurl->getRedir());
    if (m_lcurl->getResponsetime() > 0)
        m_responseTime->setText(responseTimeText(m_lcurl->getResponsetime()));
}

void KstvLinkInspectorWindowController::animateSpinner(bool on) { m_spinner->setVisible(on); }

// The old recheck must be detached before `m_recheck` is overwritten, as its id would then be
// lost. Otherwise its answer could hide the spinner while the new request is still running. Before
// the first recheck the id is 0, which `forgetSpinner` ignores.
void KstvLinkInspectorWindowController::recheck()
{
    if (!m_lcurl)
        return;
    // The previous recheck, if still running, completes without this window's spinner.
    m_inspectors.forgetSpinner(m_recheck);
    QPointer<KstvLinkInspectorWindowController> self(this);
    // The recheck can outlive this window, so the callback tests the guarded pointer before
    // touching the spinner.
    m_recheck = m_inspectors.startRecheck(m_lcurl, [self](bool on) {
        if (self)
            self->animateSpinner(on);
    });
}

// Opens the address from `getActualurl`, whereas the link field shows the one from `getLinkUrl`.
void KstvLinkInspectorWindowController::visitLink()
{
    if (!m_lcurl)
        return;
    Log::line(2, QStringLiteral("visiting %1").arg(m_lcurl->getActualurl()));
    m_inspectors.openAddress(m_lcurl->getActualurl(), KstvInspectors::Escape::Yes);
}

// Needs a chosen occurrence; at -1 nothing is opened.
void KstvLinkInspectorWindowController::visitOnPage()
{
    if (!m_lcurl || m_lastClickedOnPage < 0)
        return;
    m_inspectors.openAddress(m_lcurl->getActualUrlOfInstanceAtIndex(m_lastClickedOnPage), KstvInspectors::Escape::Yes);
}

// `row` is a row as displayed, so it is first mapped to an inbound list position. That position is
// stored before the call because `visitOnPage` takes no argument and reads the stored choice.
void KstvLinkInspectorWindowController::doubleClickRow(int row)
{
    const int position = m_occurrences ? m_occurrences->positionAt(row) : -1;
    if (position < 0)
        return;
    m_lastClickedOnPage = position;
    visitOnPage();
}

// Passes on the inbound list position, which is the index that `KstvInspectors::locate` expects,
// and does nothing while no occurrence is chosen.
void KstvLinkInspectorWindowController::locate()
{
    if (m_lastClickedOnPage < 0)
        return;
    m_inspectors.locate(m_lcurl, m_lastClickedOnPage);
}

void KstvLinkInspectorWindowController::highlight()
{
    if (m_lastClickedOnPage < 0)
        return;
    m_inspectors.highlight(m_lcurl, m_lastClickedOnPage);
}

// The fields are read after the registry call, since reading them earlier would show the status
// from before the marking.
void KstvLinkInspectorWindowController::markAsFixedMenuItem()
{
    if (!m_lcurl)
        return;
    m_inspectors.markAsFixed(m_lcurl);
    m_status->setText(m_lcurl->getStatus(m_inspectors.displaySettings()));
    m_redir->setText(m_lcurl->getRedir());
}

// Requires `m_redirectTable`, so `showRedirectWindow` creates the dialog before calling this. A
// missing record gives a table with headings and no rows.
void KstvLinkInspectorWindowController::fillRedirectTable()
{
    const QStringList columns = KstvLinkInspectorRows::redirectColumns();
    const int rows = m_lcurl ? KstvLinkInspectorRows::redirectRowCount(*m_lcurl) : 0;
    // Clearing removes the heading texts as well as the cells but keeps the table's dimensions, so
    // the counts and labels are set again on each fill.
    m_redirectTable->clear();
    m_redirectTable->setColumnCount(int(columns.size()));
    // Labels are matched to columns by position, so they must follow the order of
    // `redirectColumns`, and the column count must be set first.
    m_redirectTable->setHorizontalHeaderLabels(
        { localised(QStringLiteral("URL")), localised(QStringLiteral("Status")), localised(QStringLiteral("Reason")) });
    m_redirectTable->setRowCount(rows);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns.size(); ++column)
            m_redirectTable->setItem(row, column,
                new QTableWidgetItem(KstvLinkInspectorRows::redirectCell(*m_lcurl, row, columns.at(column))));
    }
}

// The dialog is built on first use and kept, while its rows are refilled at each opening so that
// they reflect the record as it is now.
void KstvLinkInspectorWindowController::showRedirectWindow()
{
    if (!m_redirectWindow) {
        m_redirectWindow = new QDialog(this);
        m_redirectWindow->setObjectName(QStringLiteral("redirectWindow"));
        m_redirectWindow->setWindowModality(Qt::WindowModal);
        m_redirectWindow->setWindowTitle(localised(QStringLiteral("Redirect chain")));
        auto* layout = new QVBoxLayout(m_redirectWindow);
        m_redirectTable = new QTableWidget(m_redirectWindow);
        m_redirectTable->setObjectName(QStringLiteral("redirectTable"));
        m_redirectTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_redirectTable->horizontalHeader()->setStretchLastSection(true);
        layout->addWidget(m_redirectTable);
        auto* buttons = new QDialogButtonBox(m_redirectWindow);
        QPushButton* copy = buttons->addButton(localised(QStringLiteral("Copy")), QDialogButtonBox::ActionRole);
        QPushButton* done = buttons->addButton(localised(QStringLiteral("Done")), QDialogButtonBox::AcceptRole);
        connect(copy, &QPushButton::clicked, this, &KstvLinkInspectorWindowController::copyRedirTableToClipboard);
        connect(done, &QPushButton::clicked, this, &KstvLinkInspectorWindowController::redirectWindowDone);
        layout->addWidget(buttons);
        m_redirectWindow->resize(640, 240);
        m_redirectColumnFitter = new UrlColumnFitter(*m_redirectTable, *m_redirectTable->horizontalHeader(), { 0 });
    }
    fillRedirectTable();
    m_redirectColumnFitter->fitNow();
    const QMargins margins = m_redirectWindow->layout()->contentsMargins();
    const int wanted = m_redirectColumnFitter->contentWidth() + margins.left() + margins.right();
    // The dialog is only ever widened here, so a larger width set by the user remains. Content of
    // 700 with margins of 9 on each side needs 718 and widens a dialog of 640, whereas content of
    // 600 needs 618 and changes nothing.
    if (wanted > m_redirectWindow->width())
        m_redirectWindow->resize(QSize(wanted, m_redirectWindow->height()).boundedTo(largestWindowSize(*this)));
    // `open` returns at once, unlike `exec`, and the dialog blocks only its parent window.
    m_redirectWindow->open();
}

void KstvLinkInspectorWindowController::redirectWindowDone()
{
    // Hiding keeps the dialog and its table for the next opening.
    if (m_redirectWindow)
        m_redirectWindow->hide();
}

void KstvLinkInspectorWindowController::copyRedirTableToClipboard()
{
    if (!m_lcurl || KstvLinkInspectorRows::redirectRowCount(*m_lcurl) == 0) {
        m_inspectors.beep();
        return;
    }
    const QString text
        = KstvLinkInspectorRows::redirectChainCopyText(*m_lcurl, KstvLinkInspectorRows::redirectColumns());
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
}

// Gathers inbound list positions for the rows and identifiers for the visible columns, then lets
// `occurrencesCopyText` build the text. An empty result beeps and leaves the clipboard as it was.
void KstvLinkInspectorWindowController::copyOccurrencesToClipboard()
{
    if (!m_lcurl || !m_occurrences)
        return;
    QList<int> positions;
    const QModelIndexList rows = m_onPage->selectionModel()->selectedRows();
    if (rows.isEmpty()) {
        positions = m_occurrences->order();
    } else {
        QList<int> tableRows;
        for (const QModelIndex& index : rows)
            tableRows.append(index.row());
        // The selection model does not promise rows in table order. Rows selected as 5 and then 2
        // are sorted to 2 and 5 before being mapped to positions, so the copy reads as the table
        // does.
        std::sort(tableRows.begin(), tableRows.end());
        for (int row : tableRows)
            positions.append(m_occurrences->positionAt(row));
    }
    // The columns as the table shows them: hidden ones left out, moved ones where they stand.
    QStringList identifiers;
    const QHeaderView* header = m_onPage->horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        // Walking the visual places and asking for the logical column follows the user's
        // arrangement: if column 2 was dragged to the front, visual place 0 gives 2 and its
        // identifier is copied first.
        const int column = header->logicalIndex(visual);
        if (!header->isSectionHidden(column) && column < m_occurrences->columns().size())
            identifiers.append(m_occurrences->columns().at(column).identifier);
    }
    const QString text
        = KstvLinkInspectorRows::occurrencesCopyText(*m_lcurl, positions, identifiers, m_inspectors.displayPageTitle());
    if (text.isEmpty()) {
        m_inspectors.beep();
        return;
    }
    QGuiApplication::clipboard()->setText(text);
}

// Closing may delete the window only later, from the event loop, so the spinner is detached
// already here. The destructor repeats the call, which does no harm because an id that has ended
// is ignored.
void KstvLinkInspectorWindowController::prepareForWindowClose() { m_inspectors.forgetSpinner(m_recheck); }

#include "moc_KstvLinkInspectorWindowController.cpp"
