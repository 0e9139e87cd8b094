#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

class KstvUrl;

/// The scan-wide lookups a page's inspector extras are read from: duplicate groups and the
/// redirect count. Passed to the record at the call; the record keeps no way back to them.
class KstvUrlLookups {
public:
    virtual ~KstvUrlLookups() = default;

    /// The other records listed as possible duplicates of `record`, without it.
    virtual QList<KstvUrl*> duplicatesOf(const KstvUrl& record) const = 0;
    /// Title text to the records with that title.
    virtual QHash<QString, QList<KstvUrl*>> duplicateTitles() const = 0;
    /// Meta description text to the records with that description.
    virtual QHash<QString, QList<KstvUrl*>> duplicateDescriptions() const = 0;
    /// The number of recorded redirects that end at `url`; nothing when none does.
    virtual std::optional<int> redirectsTo(const QString& url) const = 0;
};
