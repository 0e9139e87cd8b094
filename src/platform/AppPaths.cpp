/*
 * Works out where the application's data, configuration and downloads live, creates folders on
 * demand, and reads or writes whole files. Nothing is cached: paths are worked out again from the
 * environment at each call. The functions that create folders all end in ensureFolder, which
 * writeFileAtomically also calls for the parent of its target. Failures come back as a Result
 * error, except in freeSpace, which answers -1.
 */
#include "platform/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <sys/statvfs.h>

namespace AppPaths {

namespace {

    // The XDG base folder for `type`, following the environment even before a QCoreApplication exists.
    QString xdgFolder(QStandardPaths::StandardLocation type, const char* variable, const QString& fallback)
    {
        const QString fromEnvironment = qEnvironmentVariable(variable);
        // A relative value is ignored, as the XDG rules ask, so "data" falls through to Qt's
        // location and then to the home folder. Cleaning turns "/srv/x/" into "/srv/x", so the
        // suffix the callers append gives no double slash.
        if (!fromEnvironment.isEmpty() && QDir::isAbsolutePath(fromEnvironment))
            return QDir::cleanPath(fromEnvironment);
        const QString location = QStandardPaths::writableLocation(type);
        if (!location.isEmpty())
            return location;
        return QDir::homePath() + fallback;
    }

}

QString dataFolder()
{
    return xdgFolder(QStandardPaths::GenericDataLocation, "XDG_DATA_HOME", QStringLiteral("/.local/share"))
        + QStringLiteral("/Tarvelin 7");
}

QString configFolder()
{
    return xdgFolder(QStandardPaths::GenericConfigLocation, "XDG_CONFIG_HOME", QStringLiteral("/.config"))
        + QStringLiteral("/tarvelin");
}

QString subfolderName(Subfolder subfolder)
{
    switch (subfolder) {
    case Subfolder::Temp:
        return QStringLiteral("temp");
    case Subfolder::Archive:
        return QStringLiteral("archive");
    case Subfolder::AutosaveV8:
        return QStringLiteral("autosaveV8");
    case Subfolder::Thumbs:
        return QStringLiteral("thumbs");
    }
    return {};
}

QString subfolder(Subfolder which) { return dataFolder() + u'/' + subfolderName(which); }

Result<QString> ensureFolder(const QString& path)
{
    if (path.isEmpty())
        return makeError(ErrorKind::InvalidInput, QStringLiteral("no folder given"));
    const QFileInfo info(path);
    if (info.isDir())
        return path;
    if (info.exists())
        return makeError(ErrorKind::Io, QStringLiteral("%1 exists and is not a folder").arg(path));
    // mkpath also succeeds when the folder has appeared since the test above, so two callers
    // creating it at once both get the path.
    if (!QDir().mkpath(path))
        return makeError(ErrorKind::Io, QStringLiteral("cannot create folder %1").arg(path));
    return path;
}

Result<QString> ensureDataFolder() { return ensureFolder(dataFolder()); }

Result<QString> ensureSubfolder(Subfolder which) { return ensureFolder(subfolder(which)); }

QString downloadsFolder()
{
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    return downloads.isEmpty() ? QDir::homePath() : downloads;
}

qint64 freeSpace(const QString& path)
{
    // The path itself may not exist yet; the volume of its nearest existing ancestor counts.
    QFileInfo info(path);
    QString existing = info.absoluteFilePath();
    // With only /data existing, /data/a/b is tried, then /data/a, then /data. The root is its own
    // parent, which ends the loop.
    while (!existing.isEmpty() && !QFileInfo::exists(existing)) {
        const QString parent = QFileInfo(existing).absolutePath();
        if (parent == existing)
            break;
        existing = parent;
    }
    // statvfs answers for the one path; a volume lookup would read the whole mount table, and
    // the crawl asks after every page.
    struct statvfs volume { };
    if (existing.isEmpty() || statvfs(QFile::encodeName(existing).constData(), &volume) != 0)
        return -1;
    // Blocks open to unprivileged users times the fragment size, widened before multiplying: 1000
    // blocks of 4096 give 4096000 bytes.
    return qint64(volume.f_bavail) * qint64(volume.f_frsize);
}

Result<void> writeFileAtomically(const QString& path, const QByteArray& bytes)
{
    const QString parent = QFileInfo(path).absolutePath();
    if (Result<QString> folder = ensureFolder(parent); !folder)
        return folder.error();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return makeError(ErrorKind::Io, QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    if (file.write(bytes) != bytes.size()) {
        // Kept before cancelWriting, so the message tells of the failed write whatever cancelling
        // does to the file object.
        const QString reason = file.errorString();
        file.cancelWriting();
        return makeError(ErrorKind::Io, QStringLiteral("cannot write %1: %2").arg(path, reason));
    }
    // A file already at the path keeps its content until commit renames the temporary one over it.
    if (!file.commit())
        return makeError(ErrorKind::Io, QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    return {};
}

Result<QByteArray> readFile(const QString& path)
{
    QFile file(path);
    // Tested first so that a missing file is told apart from one that cannot be opened.
    if (!file.exists())
        return makeError(ErrorKind::NotFound, QStringLiteral("%1 does not exist").arg(path));
    if (!file.open(QIODevice::ReadOnly))
        return makeError(ErrorKind::Io, QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    return file.readAll();
}

}
