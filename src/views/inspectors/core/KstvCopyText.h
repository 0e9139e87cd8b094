#pragma once

#include <QList>
#include <QString>
#include <QStringList>

/// Plain-text copies of table rows: fields joined by tabs, rows by newlines.
///
/// Crawled texts may hold tabs and line breaks of their own (a link text spread over two lines);
/// those are written as the two characters "\t", "\n" and "\r", so that each row stays one line
/// and each field one column when the copy is pasted into a spreadsheet.
class KstvCopyText {
public:
    static QString escapeField(const QString& text);
    /// The rows, each field escaped.
    static QString tabSeparated(const QList<QStringList>& rows);
};
