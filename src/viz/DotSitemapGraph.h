#pragma once

#include <QList>
#include <QString>
#include <QStringList>

/// A site graph as read from DOT text: what the visualisation builds its chart from.
struct DotSitemapGraph {
    /// One edge statement: an edge joins each name to the next one.
    struct Row {
        /// Node names in statement order, at least two.
        QStringList names;
        /// "->" or "--".
        QString connectionType;
        /// The "color" of the statement's last attribute list; empty when it has none.
        QString colour;
    };

    /// The graph's name (the window title); empty when it has none.
    QString title;
    QList<Row> rows;
    /// What could not be read, one line each ("line 3: ..."); reading went on past each.
    QStringList problems;
};
