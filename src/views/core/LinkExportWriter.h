#pragma once

#include "platform/Result.h"
#include "views/core/LinkExportRules.h"

#include <atomic>
#include <functional>

class LinkExportSnapshot;

/// Writes a link view's snapshot as an HTML page or a CSV file through the project's table
/// writers. The file appears only complete: it is written beside its place and moved there at the
/// end, so a failed or cancelled export leaves whatever was there before.
class LinkExportWriter {
public:
    /// Whole percentages of the rows written, each once.
    using Progress = std::function<void(int percent)>;

    /// The title of the HTML page.
    static QString htmlTitle();

    /// Writes `snapshot` to `path`. `cancelled` is read between steps; once it is set nothing is
    /// written and the answer is a Cancelled error.
    static Result<void> write(const LinkExportSnapshot& snapshot, LinkExportRules::Format format, const QString& path,
        const Progress& progress, const std::atomic<bool>& cancelled);
};
