#pragma once

#include "platform/Result.h"

#include <QString>

/// Where a site's scan data is autosaved: one file per site, named after the site id, in the
/// application data folder's "autosaveV8".
namespace AutosaveFile {

/// The extension of autosave files (and of files the load panel accepts).
inline const QString extension = QStringLiteral("plist");
/// The extension of scan data the user saves from the menu.
inline const QString savedExtension = QStringLiteral("tarvelin");

/// The autosave folder, created (with its parents) when missing.
Result<QString> createAutosaveFolder();

/// "<site id>.plist". A site id comes from settings that may have been edited or imported, so
/// the name is kept to one plain file name: "/", "\\" and control characters become "_", and a
/// leading "." becomes "_" (no hidden file, never "." or ".."). An empty id, or one too long
/// for a file name, is refused.
Result<QString> fileName(const QString& siteId);

/// The autosave file of `siteId` inside `folder`.
Result<QString> filePath(const QString& folder, const QString& siteId);

/// Whether anything exists at the site's autosave path in `folder`.
bool existsFor(const QString& folder, const QString& siteId);

}
