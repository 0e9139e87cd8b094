#pragma once

#include "views/core/ColumnChoice.h"

class QHeaderView;

/// A view's header as a column chooser sees it: the columns in the order shown, by title.
class HeaderColumnSet final : public ColumnSet {
public:
    explicit HeaderColumnSet(QHeaderView& header)
        : m_header(header)
    {
    }
    int columnCount() const override;
    QString columnTitle(int column) const override;
    bool isColumnHidden(int column) const override;
    void setColumnHidden(int column, bool hidden) override;

private:
    int logical(int visual) const;

    QHeaderView& m_header;
};
