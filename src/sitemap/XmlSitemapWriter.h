#pragma once

#include "sitemap/XmlSitemapOptions.h"

#include <QDate>
#include <QString>
#include <QStringList>

class SitemapPageSource;

/// What one sitemap build wrote.
struct XmlSitemapFiles {
    /// Documents the pages filled: 0 when there was no page (nothing is written), 1 (written to
    /// the location itself) or more (chunk files beside the location, the index at it).
    int chunkCount = 0;
    /// Every file written, in the order an upload sends them: the index first when the sitemap
    /// was split, then the chunk files in order.
    QStringList writtenFiles;
    /// One readable line per file that could not be written.
    QStringList failures;
};

/// Writes XML sitemaps (https://www.sitemaps.org/protocol.html, with the image and video
/// extensions 1.1) straight from a page source to disc: entries are streamed into the files,
/// never gathered into a whole document. A sitemap is split into chunks of at most 50,000 URL
/// entries; a chunk also closes after the entry that takes it to 10,000,000 characters or more,
/// so the protocol's size limit is passed by at most one entry. Every file is written
/// atomically: a file in place is replaced only by a complete new one.
class XmlSitemapWriter {
public:
    static constexpr int maxEntriesPerChunk = 50'000;
    /// Characters (UTF-16 code units) of entries, as escaped, after which a chunk closes.
    static constexpr qsizetype chunkCharacterLimit = 10'000'000;

    static constexpr const char* sitemapNamespace = "http://www.sitemaps.org/schemas/sitemap/0.9";
    static constexpr const char* imageNamespace = "http://www.google.com/schemas/sitemap-image/1.1";
    static constexpr const char* videoNamespace = "http://www.google.com/schemas/sitemap-video/1.1";

    /// Writes the pages of `pages` as one document at `location`, or as chunk files named by
    /// chunkPath() and an index at `location`. A file that cannot be written is logged and
    /// listed in the failures; the others are still written.
    static XmlSitemapFiles write(SitemapPageSource& pages, const QString& location, const XmlSitemapOptions& options);

    /// The file of chunk `number` (from 1): beside `location`, its name without the extension,
    /// "-", the number and ".xml" ("maps/sitemap.xml" gives "maps/sitemap-2.xml").
    static QString chunkPath(const QString& location, int number);

    /// The sitemap index listing `chunkNames` (file names, not URLs), each dated `date`.
    static QString indexDocument(const QStringList& chunkNames, const QDate& date);
};
