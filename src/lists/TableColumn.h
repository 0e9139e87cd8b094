#pragma once

#include <QString>

/// One column of a table or outline as the list model and its writers see it.
struct TableColumn {
    /// The column key the column shows; writers use it as the cell's class and to read the row.
    QString identifier;
    /// The header text.
    QString title;
    /// Width in points, as the window layout sets it.
    int width = 100;
    /// Hidden columns are left out of every export.
    bool hidden = false;
};
