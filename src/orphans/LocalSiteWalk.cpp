/*
 * Collects the regular files below a starting folder, depth first. The starting path is first
 * resolved to an absolute, cleaned folder; without one the result is empty. Otherwise a single
 * recursion fills one shared list, testing an entry's full path against the blacklist before
 * recording or entering it.
 */
#include "orphans/LocalSiteWalk.h"

#include "platform/Log.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The references borrow the caller's arguments, so a state must not outlive the walk that made it.
struct WalkState {
    const LocalSiteWalk::Options& options;
    const LocalSiteWalk::Progress& progress;
    QList<LocalSiteFile> files;
};

void walkFolder(WalkState& state, const QString& folder, const QString& relativeFolder, int level)
{
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::Name | QDir::DirsLast);
    int index = 0;
    for (const QFileInfo& entry : entries) {
        // Counted before the skips, so the reported value is the position among all listed
        // entries, files included: with a.html, b.html and img, the folder img reports 2.
        const int entryIndex = index++;
        const QString name = entry.fileName();
        if (name.startsWith(u'.'))
            continue;
        const QString path = folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
        if (state.options.blacklist.excludesPath(path))
            continue;
        const QString relative = relativeFolder.isEmpty() ? name : relativeFolder + u'/' + name;
        if (!entry.isDir()) {
            if (entry.isFile())
                state.files.append({ path, relative });
            continue;
        }
        // A link to a folder may lead above the top folder or round in a loop.
        if (entry.isSymLink())
            continue;
        if (level == 1 && state.progress)
            state.progress(QStringLiteral("browsing local directory: %1").arg(path), entryIndex);
        // With a limit of 2, folders directly in the top folder are walked at level 2, but theirs
        // are not.
        if (level < state.options.levelsLimit)
            walkFolder(state, path, relative, level + 1);
    }
}

} // namespace

QString LocalSiteWalk::topFolder(const QString& startingPath)
{
    if (startingPath.isEmpty())
        return {};
    const QFileInfo start(startingPath);
    // A missing start is only logged: "/site/gone.html" still gives "/site" when that folder
    // exists.
    if (!start.exists())
        Log::line(0, QStringLiteral("starting point %1 doesn't exist").arg(startingPath));
    if (start.isDir())
        return QDir::cleanPath(start.absoluteFilePath());
    const QFileInfo parent(start.absolutePath());
    if (parent.isDir())
        return QDir::cleanPath(parent.absoluteFilePath());
    Log::line(0, QStringLiteral("unable to find starting directory from %1").arg(startingPath));
    return {};
}

QList<LocalSiteFile> LocalSiteWalk::walk(const Options& options, const Progress& progress)
{
    const QString top = topFolder(options.startingPath);
    if (top.isEmpty())
        return {};
    WalkState state { options, progress, {} };
    walkFolder(state, top, QString(), 1);
    return state.files;
}
