#pragma once

#include <QString>

/// The wildcard patterns of every rule list, the page-search terms and robots.txt Disallow lines.
class KstvPatternMatcher {
public:
    KstvPatternMatcher() = delete;

    /// Whether `text` (a URL or a page's text) matches `pattern`: a leading "!" inverts the
    /// answer; without "*" the pattern matches when the text or its percent-decoded form contains
    /// it, ignoring case; "*" separates pieces that must occur in order, respecting case; a final
    /// "$" requires the text to end with the last piece.
    static bool stringMatchesPattern(const QString& text, const QString& pattern);
};
