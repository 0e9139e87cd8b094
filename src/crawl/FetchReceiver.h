#pragma once

#include "crawl/ScopeRules.h"

#include <QString>

#include <cstdint>

class KstvUrl;
struct KstvUrlRules;

/// Where a record's request reports how it ended and what it changed in the scan: the request
/// scheduler that started it, which hands it on to the scan. Each call is made on the main
/// thread, either inside one of the connection's callbacks or on a later pass tied to the fetch's
/// context. The settings a request follows come from its own snapshot, never from here.
class FetchReceiver {
public:
    virtual ~FetchReceiver() = default;

    // How the request ended.

    /// The answer gave the record a new status (its bad flag is to follow it).
    virtual void fetchStatusChanged(KstvUrl& record) = 0;
    /// The request ended as done: the record counts as checked.
    virtual void fetchDone(KstvUrl& record) = 0;
    /// A finished page whose links are to be read.
    virtual void fetchPageArrived(KstvUrl& page) = 0;
    /// The request of a done record has given up its slot (always on a later pass than `fetchDone`).
    virtual void fetchSlotFreed(KstvUrl& record) = 0;
    /// The record is to be requested again; its slot goes with it.
    virtual void fetchRetry(KstvUrl& record) = 0;

    // What the request needs to know of the scan as it stands.

    /// The scan's rules for its records' own operations.
    virtual KstvUrlRules recordRules() const = 0;
    /// The scan was paused or stopped: later callbacks change nothing.
    virtual bool scanStopped() const = 0;
    /// Whether robots.txt, as far as the scan has read it, keeps `url` from being requested.
    virtual bool robotsDisallows(const QString& url) const = 0;
    /// The text encoding bodies and escapes are decoded with; 0 when none is known.
    virtual std::uint64_t detectedEncoding() const = 0;
    /// Where a redirect of one of the site's records to `target` leads.
    virtual ScopeRules::RedirectScope redirectScope(const QString& target) const = 0;
    /// Whether the page is a soft 404.
    virtual bool isSoft404(const KstvUrl& page) const = 0;

    // What the request changed in the scan.

    /// The record's link URL was set anew (a redirect to the same URL written otherwise): it is
    /// to be found under `key`.
    virtual void fetchRelinked(KstvUrl& record, const QString& key) = 0;
    /// The starting URL redirected: the scan's domain follows its target.
    virtual void fetchStartRedirected(KstvUrl& start) = 0;
    /// A record of the site redirected to an http `target` on an https scan.
    virtual void fetchRedirectedToHttp(const KstvUrl& record, const QString& target) = 0;
    /// A line of the starting URL's connection trace (never a password).
    virtual void fetchTrace(const QString& line) = 0;
    /// The starting URL's response as received: status line and header fields.
    virtual void fetchStartResponse(const QString& response) = 0;
    /// The starting URL's body, decoded.
    virtual void fetchStartBody(const QString& html) = 0;
};
