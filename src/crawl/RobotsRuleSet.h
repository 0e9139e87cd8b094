#pragma once

#include "crawl/RobotsRules.h"

#include <vector>

/// The robots.txt rules of every origin a scan has read so far (RFC 9309 section 2.3: each
/// scheme, host and port has its own file). An origin whose file was missing or unreadable is known
/// and has no rules. A URL is judged by the rules of its own origin only.
///
/// A scan meets few origins, so they are kept in a short list: judging a link compares its origin
/// with each entry and allocates nothing. Main thread only.
class RobotsRuleSet {
public:
    RobotsRuleSet() = default;
    explicit RobotsRuleSet(RobotsRules rules) { add(std::move(rules)); }

    /// Keeps the rules of one origin, replacing any read before for it.
    void add(RobotsRules rules);
    /// Whether the file of `url`'s origin has been read (or found missing).
    bool knowsOriginOf(const Url& url) const;
    /// Whether the rules of `url`'s origin keep it from being requested; a URL of an origin not
    /// read is never blocked.
    bool disallows(const Url& url) const;
    /// The same for a URL text; a text that does not parse is not blocked.
    bool disallows(const QString& url) const;
    int originCount() const { return int(m_origins.size()); }

private:
    std::vector<RobotsRules> m_origins;
};
