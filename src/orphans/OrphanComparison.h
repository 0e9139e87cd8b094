#pragma once

#include "orphans/LocalSiteWalk.h"
#include "orphans/OrphanBlacklist.h"

#include <QString>
#include <QStringList>

#include <functional>

/// Decides which listed files are orphans: files of the site that the finished scan never
/// reached. It knows the scan only through `isCrawled`, which answers for a URL in display form
/// (Unicode host, unescaped path) whether the scan holds it, after the scan's own lookup rules.
class OrphanComparison {
public:
    struct Options {
        /// The scan's starting URL; listed names are resolved against its folder.
        QString startingUrl;
        /// The site serves pretty URLs: the starting URL's last segment is a page, not a folder.
        bool wordpressUrls = false;
        bool checkForOrphanedImages = false;
        bool checkForOrphanedPDFs = false;
        /// Remote file URLs a term matches are never reported (the local walk applies its
        /// blacklist to the paths it walks).
        OrphanBlacklist blacklist;
        std::function<bool(const QString& url)> isCrawled;
    };

    explicit OrphanComparison(Options options);

    /// The URLs of the files of one listed folder (`relativePath` below the top folder of the
    /// check, "" for the top) that no crawled page reaches, in listing order.
    QStringList remoteOrphans(const QString& relativePath, const QStringList& fileNames) const;
    /// The paths of the walked files whose URL no crawled page reaches, in walk order.
    QStringList localOrphans(const QList<LocalSiteFile>& files) const;

    /// The URL in display form at which the site serves a file `relativePath` below its top
    /// folder; empty when the starting URL is no URL.
    QString urlFor(const QString& relativePath) const;

    /// A page named "index" or "default" with an extension: a folder's URL serves it.
    static bool isDefaultPage(const QString& url);
    static bool fileIsAnImage(const QString& path);
    static bool fileIsaPDF(const QString& path);

private:
    bool isOrphan(const QString& url) const;

    Options m_options;
    QString m_baseUrl;
};
