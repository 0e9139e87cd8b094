#pragma once

#include "crawl/RobotsRuleSet.h"
#include "model/FinishAction.h"
#include "model/ModelSettings.h"
#include "platform/TextCodec.h"

#include <QStringList>

#include <memory>

class CrawlSite;
struct ScanSettings;

/// The settings the scope rules use, taken once when a scan starts: rule lists split, trimmed and
/// stripped of terms that can never match, so that deciding about a link reads nothing else.
struct ScopeSettings {
    /// Hosts, each with ":" and its port when that is not its scheme's default (or, for a local
    /// scan, a "file:" folder prefix), that count as internal.
    QStringList domains;
    bool ignoreSubdomain = false;
    QStringList checkBlacklist;
    QStringList followBlacklist;
    QStringList followWhitelist;
    QStringList ignoreList;
    QStringList soft404Terms;
    /// The robots.txt rules of the scan's origins; shared by every copy of the settings, so that a
    /// file read during the scan counts at once.
    std::shared_ptr<RobotsRuleSet> robots;
    /// The site's "blacklist by robots.txt" switch as the scan started: disallowed URLs are not
    /// requested.
    bool robotsBlacklisting = false;
    bool scanningHttpsSite = false;
    bool httpIsExternal = false;
    bool tolerateUpADirectory = false;
    bool localScan = false;
    /// A local scan's folder as a "file:" URL ending in "/": the root that "/x" links name.
    QString localRoot;
    FinishAction actionWhenFinished = FinishAction::PlainScan;
    bool includePdfsInSitemap = false;
    bool sitemapObservesRobotsTxt = false;
    bool shouldCheckForSoft404 = false;
    TextEncoding encoding = TextEncodings::None;
    bool plainTextMode = false;
    /// How the scan's records are read (whether a redirected one shows its chain).
    ModelSettings model;

    /// Terms longer than one character, trimmed, in order: a rule of one character never matches.
    static QStringList compileTerms(const QStringList& terms);
    /// The scope switches of the scan's settings.
    void takeSwitches(const ScanSettings& settings);
};
