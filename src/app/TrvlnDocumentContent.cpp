/*
 * Turns a site window's current site into the dictionary kept in its document file, reads that
 * dictionary back, and chooses the window title. `contentFor` builds the map and `dataFor`
 * serialises it as an XML property list; `readFromData` goes the other way after checking the type
 * name. `passedID` and `passedName` then read the map, giving an empty string for a key that was
 * left out.
 */
#include "app/TrvlnDocumentContent.h"

#include "platform/Localiser.h"
#include "platform/PropertyList.h"

namespace TrvlnDocumentContent {

namespace {

    const QString idKey = QStringLiteral("selectedSiteID");
    const QString nameKey = QStringLiteral("selectedSiteName");

}

QVariantMap contentFor(const QString& siteId, const QString& siteName)
{
    QVariantMap content;
    // The id decides whether anything is stored: ("", "Shop") gives an empty map, ("7", "") a map
    // with the id alone.
    if (siteId.isEmpty())
        return content;
    content.insert(idKey, siteId);
    if (!siteName.isEmpty())
        content.insert(nameKey, siteName);
    return content;
}

Result<QByteArray> dataFor(const QString& siteId, const QString& siteName)
{
    return PropertyList::serialize(contentFor(siteId, siteName), PropertyList::Format::Xml);
}

Result<QVariantMap> readFromData(const QByteArray& data, const QString& type)
{
    if (type != documentType)
        return makeError(
            ErrorKind::InvalidInput, QStringLiteral("not a document of type %1: %2").arg(documentType, type));
    return PropertyList::parseDictionary(data);
}

QString passedID(const QVariantMap& content) { return content.value(idKey).toString(); }
QString passedName(const QVariantMap& content) { return content.value(nameKey).toString(); }

QString displayName(const QString& fileTitle, const QString& currentSiteName, const QVariantMap& passedData)
{
    if (!fileTitle.isEmpty())
        return fileTitle;
    if (!currentSiteName.isEmpty())
        return currentSiteName;
    if (!passedName(passedData).isEmpty())
        return passedName(passedData);
    return localised(draftName);
}

}
