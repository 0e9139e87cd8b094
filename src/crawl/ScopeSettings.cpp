#include "crawl/ScopeSettings.h"

#include "platform/Defaults.h"

QStringList ScopeSettings::compileTerms(const QStringList& terms)
{
    QStringList compiled;
    compiled.reserve(terms.size());
    for (const QString& term : terms) {
        const QString trimmed = term.trimmed();
        if (trimmed.size() > 1)
            compiled.append(trimmed);
    }
    return compiled;
}

void ScopeSettings::readDefaults(const Defaults& defaults)
{
    httpIsExternal = defaults.boolean(QStringLiteral("httpIsExternal"));
    tolerateUpADirectory = defaults.boolean(QStringLiteral("tolerateUpADirectory"));
    includePdfsInSitemap = defaults.boolean(QStringLiteral("includepdfsinsitemap"));
    sitemapObservesRobotsTxt = defaults.boolean(QStringLiteral("sitemapObservesRobotsTxt"));
    shouldCheckForSoft404 = defaults.boolean(QStringLiteral("shouldCheckForSoft404"));
}
