#pragma once

#include "model/KstvScanStore.h"
#include "model/KstvUrlOwner.h"
#include "platform/Defaults.h"
#include "sites/ModelSettingsBinding.h"

#include <QList>
#include <QString>

/// A small scan for the inspector tests: records made and joined by hand, with private user
/// defaults for the model.
class InspectorScan final : public KstvUrlOwner {
public:
    InspectorScan() = default;
    InspectorScan(const InspectorScan&) = delete;
    InspectorScan& operator=(const InspectorScan&) = delete;

    void addToLookupWithKey(KstvUrl*, const QString&) override { }
    QList<KstvUrl*> getDuplicatesForKstvUrl(KstvUrl* record) override
    {
        QList<KstvUrl*> others = duplicateGroup;
        others.removeAll(record);
        return others;
    }

    /// A record with its link URL, title and status.
    KstvUrl* page(const QString& url, const QString& title = {}, const QString& status = QStringLiteral("200 OK"))
    {
        KstvUrl* record = store.createUrl(this);
        record->setLinkUrlTrimQuery(url, false);
        if (!title.isEmpty())
            record->setLinkPageTitle(title);
        record->setStatus(status);
        return record;
    }
    KstvLinkInstance* link(KstvUrl* from, KstvUrl* to, const QString& text, const QString& rel = {})
    {
        return store.addInstance(from, to, text, rel, QString(), QString());
    }

    Defaults defaults;
    ModelSettingsBinding modelSettings { defaults };
    KstvScanStore store;
    /// The SEO engine's possible-duplicate group the pages answer.
    QList<KstvUrl*> duplicateGroup;
};
