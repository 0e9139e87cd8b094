#pragma once

#include "views/core/ColumnChoice.h"

#include <QToolButton>

class Defaults;
class QHeaderView;

/// The "Columns" pull-down beside a result table: lists the columns the chooser allows with a tick
/// at each visible one; a pick shows or hides that column and stores the choice.
class ColumnChooserButton final : public QToolButton {
    Q_OBJECT
public:
    ColumnChooserButton(ColumnChooserKind kind, Defaults& defaults, QWidget* parent = nullptr);

    /// The table whose columns it manages; call once the table has its model.
    void setHeader(QHeaderView* header);
    /// Applies stored and older choices and rebuilds the menu.
    void setUpColumns();
    ColumnChoice& choice() { return m_choice; }

Q_SIGNALS:
    /// A pick showed or hid a column.
    void columnsChanged();

private:
    void rebuildMenu();

    ColumnChoice m_choice;
    QHeaderView* m_header = nullptr;
};
