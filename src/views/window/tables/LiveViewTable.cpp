/*
 * Shows the live view model in a flat, single-selection tree view and offers copying and visiting
 * the selected URL. Both actions get the address from the model's URL column, whichever cell was
 * clicked. Visiting also checks the text and encodes it if necessary, then hands it to a
 * replaceable opener that defaults to the desktop's handler.
 */
#include "views/window/tables/LiveViewTable.h"

#include "platform/Localiser.h"
#include "views/window/core/LiveViewRows.h"
#include "views/window/tables/LiveViewModel.h"

#include <QAction>
#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QUrl>

// As the list is captured by reference, it must outlive the table.
LiveViewTable::LiveViewTable(
    qbDataSource& records, std::function<bool()> isOn, const ModelSettingsBinding& display, QWidget* parent)
    : LiveViewTable([&records]() -> qbDataSource& { return records; }, std::move(isOn), display, parent)
{
}

LiveViewTable::LiveViewTable(std::function<qbDataSource&()> records, std::function<bool()> isOn,
    const ModelSettingsBinding& display, QWidget* parent)
    : QTreeView(parent)
    , m_model(new LiveViewModel(std::move(records), std::move(isOn), display, this))
    , m_openUrl([](const QUrl& url) { QDesktopServices::openUrl(url); })
{
    setObjectName(QStringLiteral("liveviewTableView"));
    setModel(m_model);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Rows come in the scan's order until a header click sorts them.
    header()->setSortIndicator(-1, Qt::AscendingOrder);
    // Turning sorting on applies the header's current indicator at once, so the indicator has to
    // be cleared first. Otherwise the scan's list would be reordered as soon as the table was
    // built.
    setSortingEnabled(true);
    for (int column = 0; column < m_model->columnCount(); ++column)
        header()->resizeSection(column, LiveViewRows::columns().value(column).width);

    m_menu = new QMenu(this);
    QAction* copy = m_menu->addAction(localised(QStringLiteral("Copy URL")), this, &LiveViewTable::copyUrl);
    copy->setShortcut(QKeySequence::Copy);
    copy->setShortcutContext(Qt::WidgetShortcut);
    // An action that sits only in a popup menu does not react to its shortcut while this table has
    // the focus, so it is added to the table too.
    addAction(copy);
    m_menu->addAction(localised(QStringLiteral("Visit URL")), this, &LiveViewTable::visitUrl);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
        if (indexAt(position).isValid())
            m_menu->popup(viewport()->mapToGlobal(position));
    });
}

QString LiveViewTable::selectedUrl() const
{
    const QModelIndexList rows = selectionModel()->selectedRows();
    if (rows.isEmpty())
        return QString();
    int urlColumn = 0;
    for (int column = 0; column < m_model->columnCount(); ++column) {
        if (m_model->identifier(column) == LiveViewRows::urlColumn)
            urlColumn = column;
    }
    // The default display role gives the plain text; the tool tip role would give HTML-escaped
    // text, turning "&" in an address into "&amp;".
    return m_model->data(rows.first().siblingAtColumn(urlColumn)).toString();
}

void LiveViewTable::copyUrl() { QGuiApplication::clipboard()->setText(selectedUrl()); }

void LiveViewTable::visitUrl()
{
    const QUrl url = LiveViewRows::urlToVisit(selectedUrl());
    // Text that yields no valid URL, including an empty selection, is ignored. The opener is
    // tested because calling an empty std::function throws.
    if (url.isValid() && m_openUrl)
        m_openUrl(url);
}

#include "moc_LiveViewTable.cpp"
