#pragma once

#include <QList>
#include <QPoint>
#include <QPointer>
#include <QScrollArea>

class StripContainer;
class TarvelinSitesTableRow;
class qbViewBasedTableViewDelegate;

/// A vertical stack of row widgets of different heights in a scroll area, filled by a delegate.
/// Rows are built once per `refresh` and then only laid out again, so a change of height or focus
/// costs no rebuilding.
class QBViewBasedTableView final : public QScrollArea {
    Q_OBJECT
public:
    explicit QBViewBasedTableView(QWidget* parent = nullptr);
    ~QBViewBasedTableView() override;

    qbViewBasedTableViewDelegate* delegate() const { return m_delegate; }
    void setDelegate(qbViewBasedTableViewDelegate* delegate) { m_delegate = delegate; }

    /// Throws every row away and builds all rows again from the delegate.
    void refresh();
    /// Keeps the rows and lays them out with the delegate's current heights and focus.
    void refreshExistingRows();
    /// Replaces one row by a freshly made one for the same row number.
    void refreshThisRow(TarvelinSitesTableRow* row);
    void scrollToRow(qint64 row);
    /// The row view at that position of the stack; null outside it.
    TarvelinSitesTableRow* rowAtIndex(qint64 row) const;
    qint64 rowViewCount() const { return m_rows.size(); }
    /// The row under a point of the container (strictly inside it); -1 when none.
    qint64 indexOfMouseClick(const QPoint& point) const;
    StripContainer* stripContainer() const { return m_container; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateScroller(int totalHeight);
    int tableWidth() const;

    StripContainer* m_container = nullptr;
    QList<QPointer<TarvelinSitesTableRow>> m_rows;
    qbViewBasedTableViewDelegate* m_delegate = nullptr;
    qint64 m_lastMouseDown = -1;
};
