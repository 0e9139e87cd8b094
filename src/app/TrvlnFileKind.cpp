/*
 * Sorts a path into exactly one file kind by comparing its extension with fixed strings, without
 * opening the file.
 */
#include "app/TrvlnFileKind.h"

#include "app/TrvlnDocumentContent.h"

#include <QFileInfo>

TrvlnFileKind trvlnFileKind(const QString& path)
{
    // `suffix()` gives only the text after the last dot, so "old.tarvelin.xml" is a LocalPage, not
    // ScanData.
    const QString extension = QFileInfo(path).suffix();
    if (extension == QStringLiteral("zurorararo"))
        return TrvlnFileKind::SiteSettings;
    if (extension == QStringLiteral("tarvelin"))
        return TrvlnFileKind::ScanData;
    if (extension == QStringLiteral("xml") || extension == QStringLiteral("html") || extension == QStringLiteral("csv")
        || extension == QStringLiteral("txt"))
        return TrvlnFileKind::LocalPage;
    if (extension == TrvlnDocumentContent::fileExtension)
        return TrvlnFileKind::WindowDocument;
    return TrvlnFileKind::Other;
}
