#pragma once

#include <QString>

/// The rules of the link export sheet that need no widget: its formats, the row-count label and
/// when an export is large enough to warn about.
class LinkExportRules {
public:
    /// The format choices, by the tag of their cell on the sheet.
    enum class Format { Html = 0, Csv = 2 };

    /// The most rows an export may have, bad links only off, before the sheet warns.
    static constexpr qint64 largeExportRows = 64000;
    /// The most rows the sheet's preview shows.
    static constexpr int previewRows = 3;

    /// "1 row" for exactly one row, "%1 rows" for any other count, none included.
    static QString rowCountLabel(qint64 rows);
    /// Whether OK asks first: more than `largeExportRows` rows with bad links only off.
    static bool warnsOfLargeExport(qint64 rows, bool badOnly);
    /// The file name extension of a format, without the dot.
    static QString fileExtension(Format format);
};
