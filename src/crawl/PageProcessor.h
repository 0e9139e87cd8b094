#pragma once

#include "crawl/PageLinkWalker.h"
#include "crawl/ParsedPage.h"
#include "parse/KstvParser.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class KstvUrl;
class PageProcessingHost;

/// The crawl's treatment of one fetched page: decides whether it is read at all (scope, lists,
/// nofollow, type), parses it once, follows a meta refresh through the retry queue, copies the
/// page data onto the record, feeds the SEO engine and the page search, works out the base and
/// canonical URLs and hands the links to `PageLinkWalker`. Main thread only.
class PageProcessor final {
public:
    /// How far the treatment of a page got.
    enum class Outcome {
        /// Out of scope, excluded or of a type that is not read: the record is left as it was.
        NotRead,
        /// Parsed; its links were walked when the limits allowed.
        Read,
        /// A meta refresh to another URL: the page waits in the retry queue (or, after too many
        /// hops, has the status "recurring redirect").
        MetaRefresh,
        /// No parser could be made.
        Unparsable,
    };

    /// At this many recorded hops a meta refresh is not followed again.
    static constexpr int recurringRedirectHops = 11;
    /// The live view is reloaded at most once per this many seconds while pages arrive.
    static constexpr double liveViewInterval = 0.25;

    explicit PageProcessor(PageProcessingHost& host);
    ~PageProcessor();
    PageProcessor(const PageProcessor&) = delete;
    PageProcessor& operator=(const PageProcessor&) = delete;

    /// Treats one fetched page. `parsed` is a parse of the page's body already made by the
    /// caller (with page data on), so that the body is never parsed twice.
    Outcome extractLinks(KstvUrl& page, std::unique_ptr<KstvParser> parsed = nullptr);
    /// Treats one fetched page with the parse and text checks a worker made of its body; a page
    /// the worker did not parse is parsed here. `parsed` keeps what is left of it, for the caller
    /// to free where it chooses.
    Outcome extractLinks(KstvUrl& page, ParsedPage&& parsed);
    /// The parse of `page` a worker can make now, from its body and the scan's settings; empty
    /// (to be parsed when it is filed) for a page that is not read as a web page.
    static std::optional<PageParseJob> parseJobFor(const KstvUrl& page, const PageProcessingHost& host);

    /// The text before its last "/" (found at a position above 0), else the text unchanged.
    static QString stringByDeletingLastPathComponent(const QString& text);
    /// The URL a page's links are resolved against: its base href made absolute ("/" alone names
    /// the scheme, host and any port other than 80), else the page's actual URL.
    static QString baseUrlFor(
        const KstvUrl& page, const std::optional<QString>& baseHref, UrlStrings::Compatibility compatibility);

    /// Drops a pending live-view reload (the scan is being thrown away).
    void cancelPendingReload();

private:
    bool isRead(KstvUrl& page, const PageSettings& settings);
    ParsedPage makeParser(KstvUrl& page);
    bool followMetaRefresh(KstvUrl& page, KstvParser& parser);
    void copyPageData(KstvUrl& page, ParsedPage& parsed);
    void feedSitemapAndSeo(KstvUrl& page, KstvParser* parser);
    void addCanonical(KstvUrl& page, const QString& canonical, const PageSettings& settings);
    void tail(KstvUrl& page);
    void scheduleLiveViewReload();

    PageProcessingHost& m_host;
    std::unique_ptr<QObject> m_context;
    bool m_reloadPending = false;
};
