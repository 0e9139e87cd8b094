#pragma once

#include "model/KstvScanStore.h"
#include "model/KstvUrlLookups.h"
#include "platform/Defaults.h"

#include <QList>
#include <QString>

/// A small scan for the inspector tests: records made and joined by hand, with private user
/// defaults for the model.
class InspectorScan final : public KstvUrlLookups {
public:
    InspectorScan() = default;
    InspectorScan(const InspectorScan&) = delete;
    InspectorScan& operator=(const InspectorScan&) = delete;

    QList<KstvUrl*> duplicatesOf(const KstvUrl& record) const override
    {
        QList<KstvUrl*> others = duplicateGroup;
        others.removeAll(&record);
        return others;
    }
    QHash<QString, QList<KstvUrl*>> duplicateTitles() const override { return {}; }
    QHash<QString, QList<KstvUrl*>> duplicateDescriptions() const override { return {}; }
    std::optional<int> redirectsTo(const QString&) const override { return std::nullopt; }

    /// A record with its link URL, title and status.
    KstvUrl* page(const QString& url, const QString& title = {}, const QString& status = QStringLiteral("200 OK"))
    {
        KstvUrl* record = store.createUrl();
        record->setLinkUrlTrimQuery(url, false);
        if (!title.isEmpty())
            record->setLinkPageTitle(title);
        record->setStatusText(status);
        return record;
    }
    KstvLinkInstance* link(KstvUrl* from, KstvUrl* to, const QString& text, const QString& rel = {})
    {
        return store.addInstance(from, to, text, rel, QString(), QString());
    }

    Defaults defaults;
    KstvScanStore store;
    /// The SEO engine's possible-duplicate group the pages answer.
    QList<KstvUrl*> duplicateGroup;
};
