#pragma once

#include "platform/Result.h"

#include <QString>

class SitemapCollection;

/// Writes the sitemap page list as an HTML page of links to the pages, titled by the pages'
/// titles.
class HtmlSitemapWriter {
public:
    enum class Layout {
        /// The pages grouped by their distance from the starting page, nearest first; within a
        /// distance in the sitemap table's order.
        Flat,
        /// The pages in URL order, ignoring case, each indented by its URL's directory depth.
        Hierarchical,
    };

    /// The layout the user default "htmlExportOptions" chooses: 1 hierarchical, anything else flat.
    static Layout layoutFor(int htmlExportOptions);

    /// Writes the page to `path`, replacing the file only when the whole page was written.
    /// Without pages nothing is written and the answer is an InvalidInput error.
    static Result<void> write(SitemapCollection& sitemap, Layout layout, const QString& path);
};
