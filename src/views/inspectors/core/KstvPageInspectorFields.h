#pragma once

#include <QList>
#include <QString>

class KstvUrl;
struct KstvMetaTag;
struct ModelSettings;

/// The facts the page inspector shows for one crawled page, as the texts of its fields. Counts that
/// were not measured and times of zero are empty texts, never 0 or -1.
struct KstvPageInspectorFields {
    QString url;
    QString title;
    QString distance;
    QString headings;
    QString description;
    QString keywords;
    QString responseTime;
    QString downloadTime;
    QString images;
    QString imageWeight;
    QString fileSize;
    QString wordCount;
    QString linkCount;
    QString canonical;
    QString timeStamp;
    QString modified;
    QString internalBacklinks;
    bool noindex = false;
    bool nofollow = false;

    static KstvPageInspectorFields of(const KstvUrl& page, const ModelSettings& display);

    /// The page title, or "Page Inspector" for a page without one.
    static QString windowTitle(const KstvUrl& page);
    /// The meta tag table's cell of `tag` in the column `identifier`: for "name" the tag's
    /// identifying attribute written name="…", else property="…", else itemprop="…"; for any other
    /// column the attribute of that name.
    static QString metaTagCell(const KstvMetaTag& tag, const QString& identifier);
    /// "%.4f seconds" for a time above 0, else "".
    static QString secondsText(double seconds);
};
