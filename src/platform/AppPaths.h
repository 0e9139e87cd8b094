#pragma once

#include "platform/Result.h"

#include <QByteArray>
#include <QString>

/// Where the application keeps its files. Paths follow the XDG variables at each call, so tests
/// can point them at a temporary folder.
namespace AppPaths {

/// XDG data folder + "/Tarvelin 7" (not created by this call).
QString dataFolder();

enum class Subfolder { Temp, Archive, AutosaveV8, Thumbs };
/// "temp", "archive", "autosaveV8" or "thumbs".
QString subfolderName(Subfolder subfolder);
/// The data subfolder's path (not created by this call).
QString subfolder(Subfolder subfolder);

/// Creates the data folder when missing and answers its path.
Result<QString> ensureDataFolder();
/// Creates the subfolder (and the data folder) when missing and answers its path.
Result<QString> ensureSubfolder(Subfolder subfolder);
/// Creates any folder (with its parents) when missing and answers its path.
Result<QString> ensureFolder(const QString& path);

/// The user's downloads folder (home folder when there is none).
QString downloadsFolder();
/// The XDG config folder + "/tarvelin".
QString configFolder();

/// Bytes available to the user on the volume holding `path`; -1 when unknown.
qint64 freeSpace(const QString& path);

/// Writes the whole file or nothing (temporary file then rename); creates the parent folder.
Result<void> writeFileAtomically(const QString& path, const QByteArray& bytes);
Result<QByteArray> readFile(const QString& path);

}
