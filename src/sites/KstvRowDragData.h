#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

/// The row numbers a drag in the sites pane carries: sites under "foldwise.file", folders under
/// "foldwise.folder". Only this application reads them back.
namespace KstvRowDragData {

inline const QString fileType = QStringLiteral("foldwise.file");
inline const QString folderType = QStringLiteral("foldwise.folder");

QByteArray encode(const QList<int>& rows);
/// The rows of a drag; empty for data this application did not write.
QList<int> decode(const QByteArray& data);

/// Where a drop lands on a table: on a row, or above it (between rows).
enum class DropPosition { OnRow, AboveRow };
/// The folder table takes a site on a folder row and a folder between rows, nothing else.
bool folderTableAccepts(const QString& type, DropPosition position);

}
