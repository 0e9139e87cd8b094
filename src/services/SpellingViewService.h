#pragma once

#include <QHash>
#include <QList>
#include <QString>

class KstvUrl;

/// What the crawl asks of the spelling and grammar view.
class SpellingViewService {
public:
    virtual ~SpellingViewService() = default;

    virtual void clear() = 0;
    virtual void setCollection(const QList<KstvUrl*>& pages) = 0;
    virtual void setMisspelledWordDictionary(const QHash<QString, QList<KstvUrl*>>& words) = 0;
    virtual void reloadData() = 0;
};
