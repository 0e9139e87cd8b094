#pragma once

class TableLayout;

/// The table or outline a list model feeds. Widgets implement it; the model only asks it to
/// reload and reads its columns.
class ListModelView {
public:
    virtual ~ListModelView() = default;

    /// Redraws the rows from the model.
    virtual void reloadData() = 0;

    /// The columns the view shows and its identifier.
    virtual const TableLayout& tableLayout() const = 0;
};
