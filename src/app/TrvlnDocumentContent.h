#pragma once

#include "platform/Result.h"

#include <QByteArray>
#include <QString>
#include <QVariantMap>

/// What a site window's document keeps in its own file: the id and name of its current site, as
/// a property-list dictionary, and the window title that follows from it.
namespace TrvlnDocumentContent {

/// The name of a document type this application reads and writes.
inline const QString documentType = QStringLiteral("DocumentType");
/// The extension of a document file.
inline const QString fileExtension = QStringLiteral("tarvelinwindow");
/// The English title of a window with no file and no site (looked up before it is shown).
inline const QString draftName = QStringLiteral("No site selected");

/// "selectedSiteID" then "selectedSiteName", stopping at the first missing (empty) one.
QVariantMap contentFor(const QString& siteId, const QString& siteName);
/// The file's bytes for that content.
Result<QByteArray> dataFor(const QString& siteId, const QString& siteName);
/// The content of a document file; an error for another type or for bytes that are not a
/// property-list dictionary.
Result<QVariantMap> readFromData(const QByteArray& data, const QString& type = documentType);

QString passedID(const QVariantMap& content);
QString passedName(const QVariantMap& content);

/// The window title: a document with a file is titled after the file; otherwise the current
/// site's name, else the stored site name, else the (localised) draft name.
QString displayName(const QString& fileTitle, const QString& currentSiteName, const QVariantMap& passedData);

}
