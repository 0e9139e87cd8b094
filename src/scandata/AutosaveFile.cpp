/*
 * Turns a site id into the path of its autosave file. `fileName` does the cleaning and checking,
 * `filePath` puts the result in a folder, and `existsFor` builds on that, so reading and writing
 * agree on the name.
 */
#include "scandata/AutosaveFile.h"

#include "platform/AppPaths.h"

#include <QDir>
#include <QFileInfo>

namespace AutosaveFile {

namespace {

    // NAME_MAX of the usual Linux file systems, in bytes of the encoded name.
    constexpr qsizetype maximumNameBytes = 255;

    bool replacedInName(QChar c)
    {
        const char16_t unit = c.unicode();
        return unit < 0x20 || unit == 0x7F || (unit >= 0x80 && unit < 0xA0) || unit == u'/' || unit == u'\\'
            || unit == 0x2028 || unit == 0x2029;
    }

}

Result<QString> createAutosaveFolder() { return AppPaths::ensureSubfolder(AppPaths::Subfolder::AutosaveV8); }

Result<QString> fileName(const QString& siteId)
{
    if (siteId.isEmpty())
        return makeError(ErrorKind::InvalidInput, QStringLiteral("the site has no id to name its autosave file"));
    QString name = siteId;
    for (QChar& c : name) {
        if (replacedInName(c))
            c = u'_';
    }
    // Done after the replacements: "../x" becomes ".._x", then "_._x.plist".
    if (name.startsWith(u'.'))
        name[0] = u'_';
    name += u'.' + extension;
    // Measured in encoded bytes with the extension on: 249 ASCII characters plus ".plist" make 255
    // and pass, 250 do not. Non-ASCII characters reach the limit sooner.
    if (QFile::encodeName(name).size() > maximumNameBytes)
        return makeError(ErrorKind::InvalidInput, QStringLiteral("the site id is too long for a file name"));
    return name;
}

Result<QString> filePath(const QString& folder, const QString& siteId)
{
    Result<QString> name = fileName(siteId);
    if (!name)
        return name.error();
    return QDir(folder).filePath(name.value());
}

bool existsFor(const QString& folder, const QString& siteId)
{
    // An id that `fileName` refuses counts as having no file.
    const Result<QString> path = filePath(folder, siteId);
    return path.ok() && QFileInfo::exists(path.value());
}

}
