#pragma once

#include "platform/Result.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

/// A few top-level strings of a scan data file (the site's id and name) without reading its
/// records: a binary file is read only at its trailer, its top dictionary and the strings asked
/// for, so listing the autosave folder stays quick when files hold millions of records. XML files
/// and keyed archives (older, smaller files) are parsed whole.
namespace ScanDataSummary {

/// The string values of `keys` in the file's top-level dictionary; keys that are missing or not
/// strings are left out. An error when the file cannot be read or is not a dictionary.
Result<QVariantMap> readTopLevelStrings(const QString& path, const QStringList& keys);

}
