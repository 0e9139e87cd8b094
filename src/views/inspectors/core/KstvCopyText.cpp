/*
 * Turns table rows into plain text, escaping each field before joining so that the only raw tabs
 * and line breaks left are the separators.
 */
#include "views/inspectors/core/KstvCopyText.h"

QString KstvCopyText::escapeField(const QString& text)
{
    // Text without these characters is returned as it is, without a rebuild.
    if (!text.contains(u'\t') && !text.contains(u'\n') && !text.contains(u'\r'))
        return text;
    QString escaped;
    escaped.reserve(text.size() + 8);
    for (const QChar c : text) {
        if (c == u'\t')
            escaped += QLatin1String("\\t");
        else if (c == u'\n')
            escaped += QLatin1String("\\n");
        else if (c == u'\r')
            escaped += QLatin1String("\\r");
        else
            escaped += c;
    }
    return escaped;
}

QString KstvCopyText::tabSeparated(const QList<QStringList>& rows)
{
    QStringList lines;
    lines.reserve(rows.size());
    for (const QStringList& row : rows) {
        QStringList fields;
        fields.reserve(row.size());
        for (const QString& field : row)
            fields.append(escapeField(field));
        lines.append(fields.join(u'\t'));
    }
    // No newline follows the last row, and no rows give an empty string.
    return lines.join(u'\n');
}
