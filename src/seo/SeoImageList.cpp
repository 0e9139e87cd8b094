#include "seo/SeoImageList.h"

#include "model/KstvLinkInstance.h"
#include "model/KstvUrl.h"

void SeoImageList::addImagesOf(const KstvUrl& page)
{
    for (KstvLinkInstance* image : page.getLinkedImagesArray()) {
        const QString text = image->linkText();
        if (!text.contains(altMarker))
            continue;
        images.append(image);
        if (isWithoutAlt(text))
            ++withoutAlt;
    }
}
