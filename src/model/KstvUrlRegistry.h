#pragma once

#include <QString>

class KstvUrl;

/// Where records made outside a scan (a visualisation, a page viewer) are filed: the lookup they
/// are found in and the trailing-slash rule their URLs follow. Whoever sets a record's link URL
/// files it, through `setLinkUrl`.
class KstvUrlRegistry {
public:
    virtual ~KstvUrlRegistry() = default;

    /// Makes `record` findable under `key`, its normalised link URL.
    virtual void addToLookupWithKey(KstvUrl* record, const QString& key) = 0;
    /// Whether one trailing "/" of link URLs and redirect targets is cut.
    virtual bool shouldIgnoreSlash() const = 0;

    /// Normalises `text` into `record`'s link URL with this registry's slash rule and files the
    /// record under it; an absent or empty result files nothing.
    void setLinkUrl(KstvUrl& record, const QString& text, bool trimQuery);
};
