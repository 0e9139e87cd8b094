#pragma once

#include "viz/DotSitemapOptions.h"

#include "platform/Result.h"

#include <QString>

#include <optional>

class DotSitemapPages;

/// Writes the site graph as Graphviz DOT text (https://graphviz.org/doc/info/lang.html): a
/// digraph named after the first page's URL, one edge statement per link between pages of the
/// set, lines ended with a carriage return. Nodes are named by their URLs without scheme and host
/// (nodeName()); every name is a quoted DOT string, so no URL can break the text.
class DotSitemapWriter {
public:
    /// The graph of `pages`, or nothing when there is no page.
    static std::optional<QString> write(const DotSitemapPages& pages, const DotSitemapOptions& options);

    /// The node name of the page at `url`: the URL from the end of its host on (a port stays in
    /// front of the path); the whole URL for a home page (nothing after the host but "/"), for a
    /// URL with a user part and for text that is not an absolute URL.
    static QString nodeName(const QString& url);

    /// The colour word of edges leaving a page at `depth`.
    static QString colourForDepth(int depth);

    /// `text` as a DOT quoted string: a double quote and a backslash each get a backslash in front.
    static QString quoted(const QString& text);

    /// Writes `text` as UTF-8 to `path`, replacing a file in place only with the complete text.
    static Result<void> save(const QString& text, const QString& path);
};
