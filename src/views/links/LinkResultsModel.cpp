#include "views/links/LinkResultsModel.h"

InspectTarget LinkResultsModel::inspectTarget(const QModelIndex& index) const
{
    const QList<KstvUrl*> records = recordsForCommands({ index });
    return { records.isEmpty() ? nullptr : records.first(), InspectorKind::Link };
}
