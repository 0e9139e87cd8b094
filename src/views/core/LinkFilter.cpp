/*
 * Decides whether a record passes the search text and the chosen tag. Both conditions must hold,
 * and each lets everything through when it is not set, so an empty text with the All tag hides
 * nothing.
 */
#include "views/core/LinkFilter.h"

#include "model/KstvUrl.h"
#include "model/ModelSettings.h"

bool LinkFilter::recordMatchesSearch(const KstvUrl& record) const
{
    return searchText.isEmpty() || record.contains(searchText);
}

bool LinkFilter::recordPasses(const KstvUrl& record) const
{
    return recordMatchesSearch(record) && tagConditionHolds(tag, record);
}

bool LinkFilter::tagConditionHolds(int tag, const KstvUrl& record)
{
    // The tag arrives as a plain int. A number matching none of the cases leaves the switch and
    // passes every record, just as All does.
    switch (LinkFilterTag(tag)) {
    case LinkFilterTag::InternalOnly:
        return record.isInternal();
    case LinkFilterTag::ImagesOnly:
        return record.getIsImage();
    case LinkFilterTag::ExternalOnly:
        return !record.isInternal();
    case LinkFilterTag::RedirectsOnly:
        // A record counts as redirected when it holds any redirect text.
        return !record.getRedir().isEmpty();
    case LinkFilterTag::HttpLinks:
        // The alert about http links on an https site selects this tag to show them, so it keeps
        // exactly the links whose target is http.
        return record.getLinkUrl().startsWith(QLatin1String("http:"), Qt::CaseInsensitive);
    case LinkFilterTag::PdfOnly:
        return record.getIsPDF();
    case LinkFilterTag::VideoOnly:
        return record.getIsVideo();
    case LinkFilterTag::AudioOnly:
        return record.getIsAudio();
    case LinkFilterTag::All:
        break;
    }
    return true;
}

bool LinkFilter::isBad(const KstvUrl& record, const ModelSettings& display)
{
    return !record.shouldBeMemberOfBadCollection(display);
}
