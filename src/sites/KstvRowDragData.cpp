/*
 * Packs the rows or site ids of a drag into bytes, reads them back, and decides which drops the
 * folder table takes.
 */
#include "sites/KstvRowDragData.h"

#include <QStringList>

namespace KstvRowDragData {

QByteArray encode(const QList<int>& rows)
{
    QByteArray data;
    for (int row : rows) {
        if (!data.isEmpty())
            data.append(',');
        data.append(QByteArray::number(row));
    }
    return data;
}

QList<int> decode(const QByteArray& data)
{
    QList<int> rows;
    // Splitting empty data gives one empty part, which fails to parse, so the result is empty. One
    // bad part rejects everything: "2,x,5" gives no rows, not 2 and 5.
    for (const QByteArray& part : data.split(',')) {
        bool ok = false;
        const int row = part.toInt(&ok);
        if (!ok || row < 0)
            return {};
        rows.append(row);
    }
    return rows;
}

// Newline is the separator, so an id must not contain one.
QByteArray encodeIds(const QStringList& siteIds) { return siteIds.join(QLatin1Char('\n')).toUtf8(); }

QStringList decodeIds(const QByteArray& data)
{
    return QString::fromUtf8(data).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool folderTableAccepts(const QString& type, DropPosition position)
{
    if (type == fileType)
        return position == DropPosition::OnRow;
    if (type == folderType)
        return position == DropPosition::AboveRow;
    return false;
}

}
