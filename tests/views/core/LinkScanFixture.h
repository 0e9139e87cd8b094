#pragma once

#include "model/KstvScanStore.h"
#include "model/KstvUrl.h"
#include "model/ModelSettings.h"
#include "platform/Defaults.h"
#include "views/core/OccurrenceSource.h"

#include <QString>

#include <vector>

/// A small scan built in memory: records with a status and the links between them, and the model
/// reading private user defaults.
class LinkScanFixture {
public:
    LinkScanFixture() = default;
    LinkScanFixture(const LinkScanFixture&) = delete;
    LinkScanFixture& operator=(const LinkScanFixture&) = delete;

    /// A record of the scan; its bad flag follows its status as the crawl sets it.
    KstvUrl* record(const QString& url, const QString& status, bool internal = true)
    {
        KstvUrl* made = store.createUrl();
        made->setLinkUrlTrimQuery(url, false);
        made->setIsInternal(internal);
        if (!status.isNull())
            made->setStatusText(status);
        made->setIsInBadCollection(!made->shouldBeMemberOfBadCollection(ModelSettings::fromDefaults(defaults)));
        records.push_back(made);
        return made;
    }

    /// A record redirected once: `firstStatus` for the hop, then `finalStatus` at `target`.
    KstvUrl* redirected(
        const QString& url, const QString& firstStatus, const QString& target, const QString& finalStatus)
    {
        KstvUrl* made = record(url, QString());
        made->addRedirWithStatusReason(target, firstStatus, 301);
        made->setStatusText(finalStatus);
        made->setIsInBadCollection(!made->shouldBeMemberOfBadCollection(ModelSettings::fromDefaults(defaults)));
        return made;
    }

    KstvLinkInstance* link(KstvUrl* page, KstvUrl* target, const QString& text = QStringLiteral("link"))
    {
        return store.addInstance(page, target, text, QString(), QString(), QString());
    }

    ScanStoreOccurrences occurrences() { return ScanStoreOccurrences(store); }

    Defaults defaults;
    KstvScanStore store;
    std::vector<KstvUrl*> records;
};
