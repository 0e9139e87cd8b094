/*
 * Turns a failed file write into text for the user. The message joins file name, folder, advice
 * and the system's own error string, with the advice picked from the folder's existence and the
 * device's error code.
 */
#include "views/core/FileWriteFailure.h"

#include <QFileDevice>
#include <QFileInfo>

QString FileWriteFailure::suggestion(const QString& path, const QFileDevice& file)
{
    const QFileInfo info(path);
    // Checked before the error code, so a missing folder gets this advice whatever error the
    // device reports.
    if (!info.absoluteDir().exists())
        return QStringLiteral("Choose a folder that exists.");
    switch (file.error()) {
    case QFileDevice::PermissionsError:
        return QStringLiteral("Choose a folder you may write to, or change the permissions of this one.");
    case QFileDevice::WriteError:
    case QFileDevice::ResourceError:
        return QStringLiteral("Make room on the disc, or choose another place, and export again.");
    default:
        break;
    }
    return QStringLiteral("Choose another place for the file and export again.");
}

QString FileWriteFailure::message(const QString& path, const QFileDevice& file)
{
    const QFileInfo info(path);
    // One arg call with all four strings fills the places in a single pass, so a "%1" inside a
    // file name stays as typed.
    return QStringLiteral("The file \"%1\" could not be saved in the folder \"%2\".\nSuggest: %3\nReason: %4")
        .arg(info.fileName(), info.absolutePath(), suggestion(path, file), file.errorString());
}
