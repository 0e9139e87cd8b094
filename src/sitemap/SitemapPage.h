#pragma once

#include <QList>
#include <QString>

/// One page of a sitemap as the writers read it. The sitemap collection fills it with what
/// the scan recorded and what the site's rules decided.
struct SitemapPage {
    /// An image or a video linked from the page.
    struct Media {
        /// The actual URL of the linked file.
        QString url;
        /// The link's text; for an image, the parser's alt-text marker and the alt text.
        QString linkText;
    };

    /// The page's actual URL, as recorded (a space stays a space).
    QString url;
    /// The server's Last-Modified text, or empty.
    QString lastModified;
    /// The change frequency with the applying rule's "update" already in place; may be empty.
    QString changeFrequency;
    /// The priority text with the applying rule's "priority" already in place.
    QString priority;
    /// In page order.
    QList<Media> images;
    QList<Media> videos;
};
