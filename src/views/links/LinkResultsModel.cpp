/*
 * Supplies the default row commands of the link models, each built on the occurrence that
 * occurrenceOfRow() finds for a row.
 */
#include "views/links/LinkResultsModel.h"

#include "views/links/LinkSelection.h"

QString LinkResultsModel::copyText(const QModelIndexList& rows) const
{
    return occurrenceCopyText(rows, [this](const QModelIndex& row) { return occurrenceOfRow(row); });
}

QList<KstvUrl*> LinkResultsModel::recordsForCommands(const QModelIndexList& rows) const
{
    return occurrenceTargets(rows, [this](const QModelIndex& row) { return occurrenceOfRow(row); });
}

InspectTarget LinkResultsModel::inspectTarget(const QModelIndex& index) const
{
    // Goes through the virtual recordsForCommands(), so a model that overrides it changes what is
    // inspected too. No record gives a null target, which opens nothing.
    const QList<KstvUrl*> records = recordsForCommands({ index });
    return { records.isEmpty() ? nullptr : records.first(), InspectorKind::Link };
}

QString LinkResultsModel::urlToVisit(const QModelIndex& index) const
{
    return occurrenceTargetUrl(occurrenceOfRow(index));
}
