#include "scandata/SavedDataRemoval.h"

#include "scandata/AutosaveFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace SavedDataRemoval {

Result<void> remove(const QString& folder, const QString& path, Removal removal)
{
    const QFileInfo file(path);
    // The folder the file lies in, links resolved, must be the autosave folder itself; the file
    // itself may be a link, which is removed, not what it points to.
    const QString parent = QFileInfo(file.absolutePath()).canonicalFilePath();
    const QString expected = QFileInfo(folder).canonicalFilePath();
    if (path.isEmpty() || expected.isEmpty() || parent != expected || file.suffix() != AutosaveFile::extension)
        return makeError(ErrorKind::InvalidInput, QStringLiteral("%1 is not a file of the autosave folder").arg(path));
    if (!file.isSymLink() && !file.isFile())
        return makeError(ErrorKind::NotFound, QStringLiteral("%1 is not there").arg(path));
    QFile target(file.absoluteFilePath());
    const bool removed = removal == Removal::MoveToTrash ? target.moveToTrash() : target.remove();
    if (!removed)
        return makeError(ErrorKind::Io, QStringLiteral("%1 could not be removed: %2").arg(path, target.errorString()));
    return {};
}

}
