#pragma once

#include "crawl/CrawlLookup.h"
#include "crawl/ScopeRules.h"
#include "platform/TextCodec.h"
#include "platform/Url.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class KstvParser;
struct ScanSettings;

/// One link of a page made ready for filing: everything about it that follows from the page,
/// the link and the scan's fixed rules. What depends on the scan as it goes (whether the host is
/// the site's, the records already known, robots.txt files read meanwhile) is left to filing.
struct PreparedLink {
    /// An empty or "#" link, filed as a missing link URL (kept only when the scan counts those).
    bool missing = false;
    /// Not crawled as a URL (mailto and the like): filed only onto a record that exists.
    bool mailtoEtc = false;
    /// The lookup keys were made; without them (a session id to cut) filing makes the key.
    bool keyed = false;
    /// Whether the link as written names an ".xml" file: a sitemap index's links name the sites
    /// to scan.
    bool namesXml = false;
    /// The source of an image (an img element's src or srcset), not a link to a page.
    bool imageSource = false;
    /// The link as written, a leading "./" dealt with; emptied once prepared, except for a
    /// missing link.
    QString href;
    QString text;
    QString rel;
    QString targetAttr;
    QString hreflang;
    /// Resolved against the page, "/../" dealt with; empty for a missing link.
    Url url;
    /// The URL as records show it: the text it is looked up and stored by.
    QString decoded;
    /// The lookup key of the URL as an internal and as an external link (they differ only when
    /// queries are trimmed from internal URLs), null where the key is `decoded` itself (most
    /// links: no copy of the text is made and dropped again), with their hashes under `seed`.
    QString internalKey;
    QString externalKey;
    std::uint32_t internalHash = 0;
    std::uint32_t externalHash = 0;
    std::size_t seed = 0;

    CrawlLookup::Key keyFor(bool internal) const
    {
        const QString& own = internal ? internalKey : externalKey;
        return CrawlLookup::Key { own.isNull() ? QStringView(decoded) : QStringView(own),
            internal ? internalHash : externalHash, seed, true };
    }
};

/// A page's links as the thread that parsed it prepared them, with what they were prepared for:
/// filing uses them only when the page still has that URL and link mode.
struct PreparedLinks {
    QString pageUrl;
    bool xmlMode = false;
    std::vector<PreparedLink> links;
};

/// Turns the links a parser hands out into `PreparedLink`s: the "./" forms, resolving against
/// the page's base (with the scan's encoding as a last resort), "/../" above the root, the
/// ignore list, the decoded text and the lookup keys. Reads only its `Rules`, a copy made for
/// it, so it runs on any thread.
class LinkPreparer {
public:
    /// The fixed rules of one scan that preparing a link reads.
    struct Rules {
        /// The scope rules without their domains and robots.txt rules, which change during a scan.
        ScopeRules scope;
        bool hashIsBad = false;
        /// The duplicate rules without the session-id cutter (a key with a session id is left to
        /// filing).
        CrawlLookup::Options lookup;
        TextEncoding encoding = TextEncodings::Utf8;

        /// Whether these rules were taken from `scope` (its fixed part) and `encoding`.
        bool takenFrom(const ScopeRules& scope, TextEncoding encoding) const;
    };
    static std::shared_ptr<const Rules> rulesFor(
        const ScopeRules& scope, const ScanSettings& settings, TextEncoding encoding);

    /// The URL a page's links are resolved against: its base href made absolute ("/" alone names
    /// the scheme, host and any port other than 80), else the page's own URL.
    static QString baseUrlFor(
        const QString& pageUrl, const std::optional<QString>& baseHref, UrlStrings::Compatibility compatibility);

    /// Every link `parser` hands out from `firstHref` on (none: from its next one).
    static std::vector<PreparedLink> prepareAll(KstvParser& parser, const ScopeRules::PageBase& base,
        const Rules& rules, std::optional<QString> firstHref = std::nullopt);
    /// Prepares `link`, whose href and texts are filled in; false when it is not filed at all (a
    /// fragment of the page, a link no URL can be made of, a URL on the ignore list).
    static bool prepare(PreparedLink& link, const ScopeRules::PageBase& base, const Rules& rules);
};
