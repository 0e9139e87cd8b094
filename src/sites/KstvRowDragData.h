#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

/// What a drag in the sites pane carries: site ids under "foldwise.file" (ids, so a drop in
/// another window, whose rows differ, finds the same site), folder-table rows under
/// "foldwise.folder". Only this application reads them back.
namespace KstvRowDragData {

inline const QString fileType = QStringLiteral("foldwise.file");
inline const QString folderType = QStringLiteral("foldwise.folder");

QByteArray encode(const QList<int>& rows);
/// The rows of a drag; empty for data this application did not write.
QList<int> decode(const QByteArray& data);

QByteArray encodeIds(const QStringList& siteIds);
/// The site ids of a drag; empty ids are left out.
QStringList decodeIds(const QByteArray& data);

/// Where a drop lands on a table: on a row, or above it (between rows).
enum class DropPosition { OnRow, AboveRow };
/// The folder table takes a site on a folder row and a folder between rows, nothing else.
bool folderTableAccepts(const QString& type, DropPosition position);

}
