#pragma once

#include <QDate>
#include <QString>

/// The choices of one XML sitemap build: the sitemap pane's two pop-ups and the user defaults
/// that shape the documents.
struct XmlSitemapOptions {
    /// "includeLastModInXML" or "includeLastmod": a lastmod element for every page whose
    /// Last-Modified text reads as a date.
    bool lastModified = true;
    /// The change-frequency pop-up is on an item other than its first (tag 0).
    bool changeFrequency = true;
    /// The priority pop-up is on an item other than "None".
    bool priority = true;
    /// "includeimagesinsitemap" / "uniqueimagesinsitemap": image entries, each image URL at most
    /// once per build when unique.
    bool images = false;
    bool uniqueImages = true;
    /// "includevideoinsitemap" / "uniquevideoinsitemap", the same for videos.
    bool videos = false;
    bool uniqueVideos = true;
    /// "XMLSitemapTemplate": the document each chunk of entries is put into, before its closing
    /// "</urlset>" (or "</ urlset>").
    QString templateText;
    /// Used when `templateText` has no closing tag; a plain template without a comment when empty.
    QString builtInTemplate;
    /// The date the sitemap index gives each chunk; today (local time) when invalid.
    QDate indexDate;
};
