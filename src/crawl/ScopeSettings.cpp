/*
 * Builds the rule terms and copies the switches that a scan's scope decisions use.
 */
#include "crawl/ScopeSettings.h"

#include "sites/ScanSettings.h"

QStringList ScopeSettings::compileTerms(const QStringList& terms)
{
    QStringList compiled;
    compiled.reserve(terms.size());
    for (const QString& term : terms) {
        // The length is judged after trimming, so " a " counts as one character and is dropped,
        // while " ab " is kept as "ab".
        const QString trimmed = term.trimmed();
        if (trimmed.size() > 1)
            compiled.append(trimmed);
    }
    return compiled;
}

void ScopeSettings::takeSwitches(const ScanSettings& settings)
{
    httpIsExternal = settings.httpIsExternal;
    tolerateUpADirectory = settings.tolerateUpADirectory;
    includePdfsInSitemap = settings.includePdfsInSitemap;
    sitemapObservesRobotsTxt = settings.sitemapObservesRobotsTxt;
    shouldCheckForSoft404 = settings.checkSoft404;
    ignoreSubdomain = settings.ignoreSubdomain;
    robotsBlacklisting = settings.robotsBlacklisting;
    model = settings.modelSettings();
}
