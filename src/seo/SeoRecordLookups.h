#pragma once

#include "model/KstvUrlLookups.h"

#include <functional>

class SeoEngineService;

/// A scan's lookups as a record's inspector extras and lookup columns read them: the duplicate
/// groups of the SEO engine and, when given, the scan's redirect count.
class SeoRecordLookups final : public KstvUrlLookups {
public:
    using RedirectCount = std::function<std::optional<int>(const QString& url)>;

    explicit SeoRecordLookups(SeoEngineService& engine, RedirectCount redirects = {});

    QList<KstvUrl*> duplicatesOf(const KstvUrl& record) const override;
    QHash<QString, QList<KstvUrl*>> duplicateTitles() const override;
    QHash<QString, QList<KstvUrl*>> duplicateDescriptions() const override;
    std::optional<int> redirectsTo(const QString& url) const override;

private:
    SeoEngineService& m_engine;
    RedirectCount m_redirects;
};
