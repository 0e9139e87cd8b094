#pragma once

#include <QString>

#include <optional>

class KstvUrl;
struct ModelSettings;

/// The route to one occurrence of a link: from the scan's starting page, which link to click on
/// each page to reach the page holding the occurrence, then the occurrence itself and how often
/// the same link occurs elsewhere, as a small HTML document.
///
/// Every crawled text put into the document (URLs, titles, link and alt texts, statuses) is
/// escaped, so a title "<b>x</b>" reads as those characters.
class KstvRouteBuilder {
public:
    enum class Appearance { Light, Dark };

    /// The document for the occurrence at `index` of `target`'s inbound list; nothing when the
    /// index is outside that list or the occurrence has no page.
    static std::optional<QString> locate(const KstvUrl& target, qsizetype index, const ModelSettings& display,
        Appearance appearance = Appearance::Light);

    /// The alt text of a link text that starts with a marker (such as "[alt]:" or "[linked img] "):
    /// the text after its first `markerLength` characters, or "" when the text has fewer than
    /// `minimumLength` characters.
    static QString altText(const QString& linkText, qsizetype markerLength, qsizetype minimumLength);
};
