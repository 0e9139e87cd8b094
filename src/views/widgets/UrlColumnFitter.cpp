#include "views/widgets/UrlColumnFitter.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QTreeView>

#include <algorithm>

namespace {

// Below this a long address is cut however wide the window; above the share of the view the
// columns beside it would leave sight.
constexpr int smallestLimit = 480;
constexpr double viewShare = 0.6;

}

UrlColumnFitter::UrlColumnFitter(QAbstractItemView& view, QHeaderView& header, QList<int> columns)
    : QObject(&view)
    , m_view(view)
    , m_header(header)
    , m_columns(std::move(columns))
{
    // Rows are laid out on a later pass of the event loop; measuring waits for it.
    m_pending.setSingleShot(true);
    m_pending.setInterval(0);
    connect(&m_pending, &QTimer::timeout, this, &UrlColumnFitter::fitNow);
    connect(&m_header, &QHeaderView::sectionResized, this, [this](int column, int oldSize, int newSize) {
        // Hiding and showing a column resize it from or to nothing; that is not a choice of width.
        if (m_fitting || oldSize == 0 || newSize == 0 || !m_columns.contains(column))
            return;
        // Nor is the header stretching its last column to the view's width.
        if (m_header.stretchLastSection() && column == lastVisibleColumn())
            return;
        m_resizedByPerson.insert(column);
    });
    if (auto* tree = qobject_cast<QTreeView*>(&m_view))
        connect(tree, &QTreeView::expanded, this, &UrlColumnFitter::fitLater);
    auto watchModel = [this] {
        QAbstractItemModel* model = m_view.model();
        if (!model)
            return;
        connect(model, &QAbstractItemModel::modelReset, this, &UrlColumnFitter::fitLater, Qt::UniqueConnection);
        connect(model, &QAbstractItemModel::rowsInserted, this, &UrlColumnFitter::fitLater, Qt::UniqueConnection);
        connect(model, &QAbstractItemModel::layoutChanged, this, &UrlColumnFitter::fitLater, Qt::UniqueConnection);
    };
    watchModel();
    // A view in a tab behind another lays its rows out only when it comes forward.
    m_view.installEventFilter(this);
    fitLater();
}

bool UrlColumnFitter::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &m_view && event->type() == QEvent::Show)
        fitLater();
    return QObject::eventFilter(watched, event);
}

void UrlColumnFitter::fitLater() { m_pending.start(); }

int UrlColumnFitter::lastVisibleColumn() const
{
    for (int visual = m_header.count() - 1; visual >= 0; --visual) {
        const int column = m_header.logicalIndex(visual);
        if (!m_header.isSectionHidden(column))
            return column;
    }
    return -1;
}

int UrlColumnFitter::widthLimit(int viewWidth) { return std::max(smallestLimit, int(viewWidth * viewShare)); }

void UrlColumnFitter::fitNow()
{
    m_pending.stop();
    if (!m_view.model())
        return;
    const int limit = widthLimit(m_view.viewport()->width());
    m_fitting = true;
    for (int column : std::as_const(m_columns)) {
        if (m_resizedByPerson.contains(column) || column >= m_header.count() || m_header.isSectionHidden(column))
            continue;
        // The view measures the rows on screen (and a bounded number beyond), never the whole list.
        const int wanted
            = std::min(limit, std::max(m_view.sizeHintForColumn(column), m_header.sectionSizeHint(column)));
        if (wanted > m_header.sectionSize(column))
            m_header.resizeSection(column, wanted);
    }
    m_fitting = false;
}

int UrlColumnFitter::contentWidth() const
{
    int width = m_header.length() + 2 * m_view.frameWidth();
    if (const auto* table = qobject_cast<const QTableView*>(&m_view); table && !table->verticalHeader()->isHidden())
        width += table->verticalHeader()->sizeHint().width();
    if (const QScrollBar* bar = m_view.verticalScrollBar())
        width += bar->sizeHint().width();
    return width;
}

#include "moc_UrlColumnFitter.cpp"
