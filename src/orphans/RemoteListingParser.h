#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

/// What one directory listing holds for the orphan check: the names of kept files and of the
/// subdirectories, each in listing order.
struct RemoteListingEntries {
    QStringList files;
    QStringList directories;
};

/// Reads the long listing format FTP servers answer to LIST, one entry per line.
class RemoteListingParser {
public:
    RemoteListingParser() = delete;

    /// The subdirectories of `listing`, and its files (and links) whose extension, without the
    /// dot, is in `extensions` exactly as written. "." and "..", the "total" line, device and
    /// socket entries and lines that are no listing entry add nothing.
    static RemoteListingEntries parse(const QByteArray& listing, const QSet<QString>& extensions);

    /// The entry name a line holds, or empty when the line is no entry; `type` gets the type
    /// letter ('d', '-', 'l', ...).
    static QString entryName(QStringView line, QChar* type);
};
