/*
 * Holds the column rules the link models share: header titles, sort values, tool tips and which
 * columns show addresses.
 */
#include "views/links/LinkColumnSpec.h"

#include "platform/Localiser.h"

#include <QTextDocument>

QVariant linkColumnHeaderData(const QList<LinkColumnSpec>& columns, int section, Qt::Orientation orientation, int role)
{
    // Views may ask for sections outside the list, so the range is checked before indexing.
    if (orientation != Qt::Horizontal || section < 0 || section >= columns.size())
        return {};
    if (role == Qt::DisplayRole)
        return localised(columns[section].title);
    return {};
}

QVariant linkSortValue(const LinkColumnSpec& column, const QString& text)
{
    if (!column.numeric)
        return text;
    bool ok = false;
    const double number = text.toDouble(&ok);
    // Text that is no number, such as an empty cell, sorts as 0.0, which keeps a numeric column's
    // sort values all doubles.
    return ok ? QVariant(number) : QVariant(0.0);
}

QVariant linkToolTip(const QString& text)
{
    if (text.isEmpty())
        return {};
    return Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

bool isUrlColumn(const LinkColumnSpec& column)
{
    const QString& id = column.identifier;
    return id.compare(QLatin1String("linkurl"), Qt::CaseInsensitive) == 0
        || id.compare(QLatin1String("onpageurl"), Qt::CaseInsensitive) == 0 || id == QLatin1String("redir");
}
