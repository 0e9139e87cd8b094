#pragma once

#include <QTreeView>

#include <functional>

class QMenu;

/// The table or outline of a link view: a context menu chosen by the kind of row and the size of
/// the selection, and Copy handed to whoever shows the view.
class ResultTreeView final : public QTreeView {
    Q_OBJECT
public:
    explicit ResultTreeView(QWidget* parent = nullptr);

    /// The menus of a record or page row, of a link row and of several rows (not owned).
    void setMenus(QMenu* primary, QMenu* secondary, QMenu* multiple);
    /// Whether a row is a link row, answered by the model's row kind.
    void setIsLinkRow(std::function<bool(const QModelIndex&)> isLinkRow) { m_isLinkRow = std::move(isLinkRow); }

    /// The menu a right-click at `position` (viewport coordinates) opens, after adjusting the
    /// selection as a right-click does; null below the last row.
    QMenu* menuForPosition(const QPoint& position);

Q_SIGNALS:
    void copyRequested();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QMenu* m_primary = nullptr;
    QMenu* m_secondary = nullptr;
    QMenu* m_multiple = nullptr;
    std::function<bool(const QModelIndex&)> m_isLinkRow;
};
