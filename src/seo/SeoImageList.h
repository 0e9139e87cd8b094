#pragma once

#include <QList>
#include <QStringView>

#include <cstdint>

class KstvLinkInstance;
class KstvUrl;

/// The image list of the SEO results: page by page, each image occurrence whose link text holds
/// the alt-text marker, and how many of them have no alt text.
struct SeoImageList {
    /// What the page parser puts before an image's alt text.
    static constexpr QStringView altMarker = u"[alt]:";

    QList<KstvLinkInstance*> images;
    std::int32_t withoutAlt = 0;

    /// Adds the image occurrences of `page`, in page order.
    void addImagesOf(const KstvUrl& page);
    /// An alt text of at most one character after the marker (a space) is no alt text; the SEO
    /// view's list of images without alt text makes the same test.
    static bool isWithoutAlt(QStringView linkText) { return linkText.size() <= altMarker.size() + 1; }
};
