#pragma once

#include "orphans/OrphanBlacklist.h"

#include <QList>
#include <QString>

#include <functional>

/// A file found by the local walk: its path on disc and its path below the walk's top folder
/// ("/" between folders), which is where the site serves it.
struct LocalSiteFile {
    QString path;
    QString relativePath;

    bool operator==(const LocalSiteFile&) const = default;
};

/// Walks a local copy of a site for the orphan check: every file below the top folder, folders
/// down to the levels limit.
class LocalSiteWalk {
public:
    struct Options {
        /// A file of the site (its folder is the top) or the top folder itself.
        QString startingPath;
        /// Paths it matches are neither reported nor walked.
        OrphanBlacklist blacklist;
        /// The top folder is level 1; a folder at a level below the limit is walked too, so 1
        /// and less walk the top folder only.
        int levelsLimit = 1;
    };

    /// "browsing local directory: <folder>" and the index of that folder in the top folder.
    using Progress = std::function<void(const QString& text, int value)>;

    /// The folder the walk starts in, or empty when `startingPath` leads to none.
    static QString topFolder(const QString& startingPath);

    /// The files, in name order within each folder, a folder's files before its subfolders'.
    /// Names that begin with "." are skipped, and links to folders are not followed, so the
    /// walk never leaves the top folder.
    static QList<LocalSiteFile> walk(const Options& options, const Progress& progress = {});
};
