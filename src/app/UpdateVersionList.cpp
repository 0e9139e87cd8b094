/*
 * Reads the update server's property list into four texts and refuses it at the first thing that
 * does not hold. `parse` first needs a dictionary, then takes each key through `listText`, and
 * only then checks what the texts say: the version, the two addresses and the download's file
 * name. A caller therefore gets either a fully checked list or one error, never a partly filled
 * list.
 */
#include "app/UpdateVersionList.h"

#include "app/UpdateVersion.h"
#include "platform/PropertyList.h"

#include <QUrl>
#include <QVariantMap>

namespace {

Result<QString> listText(const QVariantMap& list, const char* key)
{
    const auto found = list.constFind(QLatin1String(key));
    if (found == list.constEnd())
        return makeError(
            ErrorKind::InvalidInput, QStringLiteral("The update version list has no \"%1\".").arg(QLatin1String(key)));
    // The type is tested before converting because `toString()` would quietly turn a number or a
    // date into text.
    if (found->typeId() != QMetaType::QString)
        return makeError(ErrorKind::InvalidInput,
            QStringLiteral("The update version list's \"%1\" is not a text.").arg(QLatin1String(key)));
    return found->toString();
}

// Only web addresses: a "file:" or script address from a tampered list must never be fetched or opened.
bool isWebAddress(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("https") || scheme == QLatin1String("http");
}

}

Result<UpdateVersionList> UpdateVersionList::parse(const QByteArray& bytes)
{
    Result<QVariantMap> parsed = PropertyList::parseDictionary(bytes);
    if (!parsed)
        return makeError(ErrorKind::InvalidInput,
            QStringLiteral("The update version list cannot be read: %1").arg(parsed.error().message));
    const QVariantMap& map = parsed.value();

    UpdateVersionList list;
    struct Field {
        const char* key;
        QString* target;
    };
    // Pairs each key with the member it fills. The order decides which key is named when several
    // are missing.
    const Field fields[] = {
        { "currentversion", &list.currentVersion },
        { "newinthisversionurl", &list.newInThisVersionUrl },
        { "releasedate", &list.releaseDate },
        { "downloadurl", &list.downloadUrl },
    };
    for (const Field& field : fields) {
        Result<QString> text = listText(map, field.key);
        if (!text)
            return text.error();
        *field.target = text.value();
    }

    // The comparison reads a part without digits as 0; a list whose version does not even begin
    // with a digit is broken, not version 0.
    const bool startsWithDigit
        = !list.currentVersion.isEmpty() && list.currentVersion.at(0) >= u'0' && list.currentVersion.at(0) <= u'9';
    if (!startsWithDigit || !UpdateVersion::parse(list.currentVersion))
        return makeError(ErrorKind::InvalidInput,
            QStringLiteral("The update version list's \"currentversion\" \"%1\" is not a version.")
                .arg(list.currentVersion.left(40)));
    if (!isWebAddress(list.newInThisVersionUrl))
        return makeError(ErrorKind::InvalidInput,
            QStringLiteral("The update version list's \"newinthisversionurl\" is not a web address."));
    if (!isWebAddress(list.downloadUrl))
        return makeError(
            ErrorKind::InvalidInput, QStringLiteral("The update version list's \"downloadurl\" is not a web address."));
    if (QUrl(list.downloadUrl).fileName().isEmpty())
        return makeError(
            ErrorKind::InvalidInput, QStringLiteral("The update version list's \"downloadurl\" names no file."));
    return list;
}
