#pragma once

#include <QVariantMap>
#include <QWidget>

class InsecureContentModel;
class QCheckBox;
class QLabel;
class QMenu;
class QTreeView;

/// The insecure-content pane of a site window: what an https scan found insecure, page by page,
/// each expandable to the URLs concerned, with an expand-all box and Copy.
class InsecureContentPane final : public QWidget {
    Q_OBJECT
public:
    explicit InsecureContentPane(QWidget* parent = nullptr);

    /// Shows the scan's insecure-content entries.
    void setEntries(const QList<QVariantMap>& entries);
    /// Copies the selected row's URL; nothing unless exactly one row is selected.
    void copySelection();

    InsecureContentModel* model() const { return m_model; }
    QTreeView* outline() const { return m_outline; }
    QCheckBox* expandAllBox() const { return m_expandAll; }

private:
    void applyExpansion();

    InsecureContentModel* m_model = nullptr;
    QTreeView* m_outline = nullptr;
    QCheckBox* m_expandAll = nullptr;
    QLabel* m_summary = nullptr;
    QMenu* m_menu = nullptr;
};
