/*
 * Presents a table header's columns by visual position: logical() turns each number into the
 * model's index before the header or model is asked. If the user drags section 3 to the front,
 * column 0 means section 3.
 */
#include "views/widgets/HeaderColumnSet.h"

#include <QAbstractItemModel>
#include <QHeaderView>

int HeaderColumnSet::columnCount() const { return m_header.count(); }

int HeaderColumnSet::logical(int visual) const { return m_header.logicalIndex(visual); }

QString HeaderColumnSet::columnTitle(int column) const
{
    const QAbstractItemModel* model = m_header.model();
    return model ? model->headerData(logical(column), Qt::Horizontal).toString() : QString();
}

bool HeaderColumnSet::isColumnHidden(int column) const { return m_header.isSectionHidden(logical(column)); }

void HeaderColumnSet::setColumnHidden(int column, bool hidden) { m_header.setSectionHidden(logical(column), hidden); }
