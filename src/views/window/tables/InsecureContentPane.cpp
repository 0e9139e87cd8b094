/*
 * Builds the outline with its summary and expand-all box, and connects them to the model. New
 * entries go to the model first, then the summary is chosen and the expansion state is applied
 * again. The checkbox is the only record of whether new contents open expanded. Copying turns the
 * selected rows into items and leaves the choice of text to the row rules.
 */
#include "views/window/tables/InsecureContentPane.h"

#include "platform/Localiser.h"
#include "views/window/tables/InsecureContentModel.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTreeView>
#include <QVBoxLayout>

InsecureContentPane::InsecureContentPane(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("insecureContentPane"));
    m_model = new InsecureContentModel(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    auto* bar = new QHBoxLayout;
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("insecureSummary"));
    m_expandAll = new QCheckBox(localised(QStringLiteral("Expand all")), this);
    m_expandAll->setObjectName(QStringLiteral("expandInsecureButton"));
    bar->addWidget(m_summary, 1);
    bar->addWidget(m_expandAll);
    layout->addLayout(bar);

    m_outline = new QTreeView(this);
    m_outline->setObjectName(QStringLiteral("insecureTableView"));
    m_outline->setModel(m_model);
    // Every row shows single cells of text, so the view may assume one height instead of measuring
    // each row.
    m_outline->setUniformRowHeights(true);
    m_outline->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_outline->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_outline->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The rows are not sorted: entries stay in the order the scan found them.
    m_outline->setSortingEnabled(false);
    m_outline->header()->resizeSection(InsecureContentModel::Url, 420);
    layout->addWidget(m_outline, 1);

    auto* copy = new QAction(localised(QStringLiteral("Copy")), this);
    copy->setObjectName(QStringLiteral("insecureCopyAction"));
    copy->setShortcut(QKeySequence::Copy);
    // The shortcut works only while the outline or one of its children has the focus, which leaves
    // Copy elsewhere in the window to other widgets.
    copy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(copy, &QAction::triggered, this, &InsecureContentPane::copySelection);
    m_outline->addAction(copy);
    m_menu = new QMenu(this);
    m_menu->addAction(copy);
    m_outline->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position is in viewport coordinates, as indexAt() expects, and must be mapped from the
    // viewport for the popup. Over empty space no menu opens.
    connect(m_outline, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
        if (m_outline->indexAt(position).isValid())
            m_menu->popup(m_outline->viewport()->mapToGlobal(position));
    });
    connect(m_expandAll, &QCheckBox::toggled, this, &InsecureContentPane::applyExpansion);
    // This comes last because it uses the model, the summary label, the checkbox and the outline,
    // which must all exist by now.
    setEntries({});
}

void InsecureContentPane::setEntries(const QList<QVariantMap>& entries)
{
    m_model->setEntries(entries);
    m_summary->setText(entries.isEmpty() ? localised(QStringLiteral("No insecure content found"))
                                         : localised(QStringLiteral("Insecure content on an https site")));
    // The model reset has discarded the expansion of the old rows, so without this call a ticked
    // box would stand above a collapsed outline.
    applyExpansion();
}

void InsecureContentPane::applyExpansion()
{
    if (m_expandAll->isChecked())
        m_outline->expandAll();
    else
        m_outline->collapseAll();
}

void InsecureContentPane::copySelection()
{
    QList<InsecureContentRows::Item> items;
    // selectedRows() gives one index per selected row, not one per cell, so a row with two columns
    // counts once.
    for (const QModelIndex& row : m_outline->selectionModel()->selectedRows())
        items.append(m_model->itemAt(row));
    const QString text = InsecureContentRows::copyText(items);
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
}

#include "moc_InsecureContentPane.cpp"
