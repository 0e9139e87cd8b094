/*
 * Gives the export sheet its row label, size warning and file extension.
 */
#include "views/core/LinkExportRules.h"

#include "platform/Localiser.h"

QString LinkExportRules::rowCountLabel(qint64 rows)
{
    if (rows == 1)
        return localised(QStringLiteral("%1 row")).arg(rows);
    return localised(QStringLiteral("%1 rows")).arg(rows);
}

// The limit itself is allowed: 64000 rows do not warn, 64001 do, unless only bad links are
// exported.
bool LinkExportRules::warnsOfLargeExport(qint64 rows, bool badOnly) { return !badOnly && rows > largeExportRows; }

QString LinkExportRules::fileExtension(Format format)
{
    return format == Format::Html ? QStringLiteral("html") : QStringLiteral("csv");
}
