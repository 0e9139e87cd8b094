#pragma once

#include "viz/DotSitemapGraph.h"

#include <QByteArray>
#include <QString>

/// Reads the edges of a Graphviz DOT graph (https://graphviz.org/doc/info/lang.html) into rows of
/// node names: the site graph this system writes, and graphs written elsewhere. Input comes from
/// outside files, so nothing in it can crash or stall the reader: what it cannot read is
/// recorded in the graph's problems and reading goes on. Subgraphs are read as plain statement
/// groups; node statements, default attributes and ports are passed over.
class DotSitemapReader {
public:
    /// Why a text gives no graph.
    enum class Refusal {
        /// A graph was read.
        None,
        /// No body between "{" and "}".
        NotValid,
        /// A body without a single edge.
        NoData,
    };

    struct Reading {
        Refusal refusal = Refusal::None;
        /// Holds the title and problems also when refused.
        DotSitemapGraph graph;

        bool ok() const { return refusal == Refusal::None; }
        /// The alert's message and informative text of a refusal (English; empty without one).
        QString message() const;
        QString informativeText() const;
    };

    static Reading readText(const QString& text);
    /// Reads the file's bytes as text: in the encoding of its byte-order mark, else as UTF-8
    /// when they are valid UTF-8, else as ISO Latin-1. A file that cannot be opened reads as
    /// no text.
    static Reading readFile(const QString& path);
    /// The text of a file's bytes, decoded as readFile() does.
    static QString decode(const QByteArray& bytes);
};
