/*
 * Files records by link URL: setLinkUrl normalises the text under the slash rule, then registers
 * any non-empty key.
 */
#include "model/KstvUrlRegistry.h"

#include "model/KstvUrl.h"
#include "model/KstvUrlRules.h"

void KstvUrlRegistry::setLinkUrl(KstvUrl& record, const QString& text, bool trimQuery)
{
    KstvUrlRules rules;
    rules.ignoreSlash = shouldIgnoreSlash();
    const QString key = record.setLinkUrlTrimQuery(text, trimQuery, rules);
    if (!key.isEmpty())
        addToLookupWithKey(&record, key);
}
