/*
 * Answers a record's lookups by passing each one to the SEO engine or to the redirect counter,
 * without caching, so every call asks again.
 */
#include "seo/SeoRecordLookups.h"

#include "model/KstvUrl.h"
#include "seo/SeoEngineService.h"

SeoRecordLookups::SeoRecordLookups(SeoEngineService& engine, RedirectCount redirects)
    : m_engine(engine)
    , m_redirects(std::move(redirects))
{
}

QList<KstvUrl*> SeoRecordLookups::duplicatesOf(const KstvUrl& record) const
{
    // Possible duplicates are grouped under the page title.
    QList<KstvUrl*> others = m_engine.getDuplicates().value(record.getLinkPageTitle());
    // The record is matched by address and taken out of a local list, so the engine's group keeps
    // it.
    others.removeAll(&record);
    return others;
}

QHash<QString, QList<KstvUrl*>> SeoRecordLookups::duplicateTitles() const { return m_engine.getDuplicateTitles(); }

QHash<QString, QList<KstvUrl*>> SeoRecordLookups::duplicateDescriptions() const
{
    return m_engine.getDuplicateDescriptions();
}

std::optional<int> SeoRecordLookups::redirectsTo(const QString& url) const
{
    // No value means that no counter was given, which differs from a count of 0.
    if (!m_redirects)
        return std::nullopt;
    return m_redirects(url);
}
