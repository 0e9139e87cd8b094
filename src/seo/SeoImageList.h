#pragma once

#include <QList>
#include <QStringView>

#include <cstdint>

class KstvLinkInstance;
class KstvUrl;

/// The image list of the SEO results: page by page, each image occurrence whose link text holds
/// the alt-text marker or is empty, and how many of them have no alt text.
///
/// The page parser writes the marker only for an image that has an alt attribute; an image
/// without one keeps an empty link text. Both are listed, and both count as without alt text when
/// nothing (or a single space) follows the marker, so an image that lacks the attribute is
/// reported like one whose attribute is empty.
///
/// Gathered in two steps so that a summary never walks every link of every page: when a page's
/// links are in (and still in the cache), its occurrences that may be images are noted; a
/// summary keeps those whose target is an image at that moment.
struct SeoImageList {
    /// What the page parser puts before an image's alt text.
    static constexpr QStringView altMarker = u"[alt]:";

    QList<KstvLinkInstance*> images;
    std::int32_t withoutAlt = 0;

    /// Appends the page's occurrences whose link text carries the marker or is empty, in page
    /// order.
    static void noteMarkedOccurrences(const KstvUrl& page, QList<KstvLinkInstance*>& marked);
    /// Lists a noted occurrence when its target is an image.
    void addIfImage(KstvLinkInstance* occurrence);
    /// Whether an occurrence with this link text belongs in the list once its target is an image.
    static bool mayBeListed(QStringView linkText) { return linkText.isEmpty() || linkText.contains(altMarker); }
    /// An alt text of at most one character after the marker (a space) is no alt text, nor is an
    /// empty link text (no alt attribute); the SEO view's list of images without alt text makes the
    /// same test.
    static bool isWithoutAlt(QStringView linkText) { return linkText.size() <= altMarker.size() + 1; }
};
