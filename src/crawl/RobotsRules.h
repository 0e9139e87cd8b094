#pragma once

#include "platform/Url.h"

#include <QList>
#include <QString>
#include <QStringList>

/// The rules of one robots.txt file for the crawl's own origin.
///
/// Group choice: the first kind of group met wins. A group whose user-agent names the search
/// robot ("Google", but not "Googlebot-Image") or all robots ("*") applies unless a group of the
/// other kind was met first; groups of the same kind all count; every other group is ignored.
/// Matching follows RFC 9309: a value is matched from the start of the URL's path (with query,
/// dot segments removed), case-sensitively, "*" matching any run of characters and a final "$" the end; the longest
/// matching rule decides and an allow rule wins a tie. Only URLs of the file's own scheme, host
/// and port are subject to it.
class RobotsRules {
public:
    RobotsRules() = default;

    /// Reads the text of a robots.txt served from `origin` (only its scheme, host and port count).
    static RobotsRules parse(const QString& text, const Url& origin);

    /// "scheme://host[:port]/robots.txt" of `url`; empty when it has no host.
    static QString robotsUrlFor(const Url& url);

    /// Whether the rules keep `url` from being requested. URLs of other origins are never blocked.
    bool disallows(const Url& url) const;
    /// The same for a URL text; a text that does not parse is not blocked.
    bool disallows(const QString& url) const;

    /// The disallow values of the chosen groups, trimmed, empty ones dropped (for display and the
    /// scan data).
    const QStringList& disallowValues() const { return m_disallowValues; }
    bool isEmpty() const { return m_rules.isEmpty(); }
    /// Whether `url` has the scheme, host and port of the file these rules were read from.
    bool isForOriginOf(const Url& url) const { return sameOrigin(url); }
    /// Whether both were read from the same origin.
    bool sameOriginAs(const RobotsRules& other) const
    {
        return m_scheme == other.m_scheme && m_host == other.m_host && m_port == other.m_port;
    }

    /// Whether a rule's path pattern ("*" any run, a final "$" the end) matches `path`.
    static bool patternMatches(QStringView pattern, QStringView path);

private:
    struct Rule {
        QString pattern; ///< normalised: escapes in upper case, non-ASCII escaped
        bool allow = false;
    };

    bool sameOrigin(const Url& url) const;

    QList<Rule> m_rules;
    QStringList m_disallowValues;
    QString m_scheme;
    QString m_host;
    int m_port = -1;
    /// The port a URL of the file's scheme means when it names none; kept so that the origin
    /// test per link compares numbers rather than scheme names.
    int m_defaultPort = -1;
};
