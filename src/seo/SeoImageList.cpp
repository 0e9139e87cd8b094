/*
 * Sorts out image occurrences in two passes: link text alone decides what is noted, and the target
 * decides later what is listed and counted.
 */
#include "seo/SeoImageList.h"

#include "model/KstvLinkInstance.h"
#include "model/KstvUrl.h"

void SeoImageList::noteMarkedOccurrences(const KstvUrl& page, QList<KstvLinkInstance*>& marked)
{
    for (KstvLinkInstance* occurrence : page.getOutboundInstances()) {
        if (mayBeListed(occurrence->linkText()))
            marked.append(occurrence);
    }
}

void SeoImageList::addIfImage(KstvLinkInstance* occurrence)
{
    const KstvUrl* target = occurrence->target();
    if (!target || !target->getIsImage())
        return;
    images.append(occurrence);
    // The marker has 6 characters, so a link text of up to 7 counts.
    if (isWithoutAlt(occurrence->linkText()))
        ++withoutAlt;
}
