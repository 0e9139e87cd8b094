#pragma once

#include "platform/Result.h"

#include <QList>
#include <QString>

class SitemapCollection;

/// Writes the sitemap page list as a CSV table (RFC 4180 quoting: every field quoted, a quote
/// inside a field doubled), one line per page whose first visibility flag is set.
class CsvSitemapWriter {
public:
    /// A column of the sitemap table as the pane shows it.
    struct Column {
        /// The page record's column key; "priority" is the sitemap priority.
        QString identifier;
        QString title;
    };

    /// Whether the priority column carries the priorities (the pane's priority choice is not
    /// "None").
    enum class Priorities { Shown, Hidden };

    /// Writes the header of `columns` and a line per page to `path`, replacing the file only
    /// when the whole table was written. Without pages nothing is written and the answer is an
    /// InvalidInput error.
    static Result<void> write(
        SitemapCollection& sitemap, const QList<Column>& columns, Priorities priorities, const QString& path);
};
