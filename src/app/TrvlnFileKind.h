#pragma once

#include <QString>

/// What a file given to the application is, by its extension (compared case-sensitively, so
/// "report.HTML" is none of them).
enum class TrvlnFileKind {
    /// ".zurorararo": a site's settings.
    SiteSettings,
    /// ".tarvelin": saved scan data.
    ScanData,
    /// ".xml", ".html", ".csv", ".txt": a local file to scan.
    LocalPage,
    /// ".tarvelinwindow": a site window's own document file.
    WindowDocument,
    Other,
};

TrvlnFileKind trvlnFileKind(const QString& path);
