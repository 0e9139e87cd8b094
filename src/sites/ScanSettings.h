#pragma once

#include "model/ModelSettings.h"
#include "parse/KstvParser.h"
#include "platform/UrlRequest.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <cstdint>

/// The settings that may change while a scan runs: the site manager keeps the request rate as a
/// delay, so request slots and the delay are all there is.
struct LiveScanSettings {
    int requestSlots = 12;
    /// Seconds between two requests of one slot.
    double delaySeconds = 0.0;
};

/// Everything one scan reads, taken once when it starts (see `ScanSettingsReader`): the site's
/// form, the window's controls and the user defaults as typed values. The crawl, the parser and
/// the model read this and nothing else, so two windows scanning at once never see each other's
/// settings and a scan writes nothing back into the shared defaults.
///
/// A snapshot is immutable once the start has settled it; worker threads may read it while the
/// main thread works on the scan.
struct ScanSettings {
    static constexpr std::int64_t maximumLinksLimit = 6000000;

    // Limits and mode.
    std::int64_t levelsLimit = 0;
    std::int64_t linksLimit = maximumLinksLimit;
    /// Only the starting page is walked.
    bool singlePage = false;
    bool ignoreSubdomain = false;
    /// The starting URL without an extension is a page, not a folder.
    bool wordpressUrls = false;

    // What is looked at.
    bool uniqueTitle = false;
    bool checkSpelling = false;
    bool checkGrammar = false;
    bool runJS = false;
    bool hashIsBad = false;
    /// Any state but off drops external links.
    bool sitemapOnly = false;
    /// Query strings are trimmed from links.
    bool trimQuery = false;
    bool ignoreSlash = false;
    bool robotsBlacklisting = false;
    int contentCheckState = 0;
    int nofollowState = 0;
    bool parsePDFs = false;
    /// Images are requested with GET (images on and "load images" on).
    bool loadImages = false;
    /// The site's images box as the start left it.
    bool imagesOn = true;
    bool archive = false;
    bool countKeywords = false;
    bool checkErrorPages = false;
    bool ignoreSessid = false;
    /// The session-id parameter with its "=" ("sid=" when the field is empty).
    QString sessidParam = QStringLiteral("sid=");
    bool highlight = true;

    // Requests.
    double timeoutSeconds = 60.0;
    /// Bodies are cut here (decoded bytes).
    qint64 maximumBodyBytes = UrlRequest::defaultMaximumBodyBytes;
    /// Null when no agent is configured: then no User-Agent is sent.
    QString userAgent;
    bool alwaysUseGET = false;
    bool handleCookies = false;
    bool trustInvalidCertificate = false;
    bool attemptAuthenticate = false;
    bool securityToken = false;
    QString userName;
    QString password;
    QString userNameField;
    QString passwordField;
    QString defaultLocalFileName;
    /// Up to three (name, value) pairs; empty names are skipped.
    QList<QPair<QString, QString>> customHeaders;
    QList<QPair<QString, QString>> customPostFields;
    bool runAllToCompletion = false;
    bool caseSensitiveFileURLs = false;

    // Scope and sitemap.
    bool httpIsExternal = false;
    bool tolerateUpADirectory = false;
    bool ignoreScheme = false;
    bool includePdfsInSitemap = false;
    bool includeImagesInSitemap = false;
    bool sitemapObservesRobotsTxt = false;
    bool sitemapObservesRobotsMetaNoindex = false;
    bool sitemapObservesCanonicalElsewhere = false;
    bool includeLastmod = false;
    QString sitemapChangeFrequency;
    bool checkSoft404 = false;
    QStringList soft404Terms;

    // Page search (finish action 17).
    QString filterSitemapByTerm;
    /// 0 one term, 1 one term a line, 2 a regular expression.
    int multipleSearchTerms = 0;
    /// 0 searches the whole source, otherwise the page's text.
    int searchEntireSource = 0;
    bool reverseSearch = false;

    // Results and display.
    bool dontReportRedirects = false;
    bool flagBlacklisted = false;
    /// Host names are mapped to their compatibility-precomposed form before IDNA encoding.
    bool compatibilityMapping = false;
    bool limitOccurrences = false;
    std::int64_t occurrencesLimit = 0;
    bool checkForOrphanedImages = false;
    bool checkForOrphanedPDFs = false;
    bool showPiecharts = false;
    bool animateDockIcon = false;
    bool dockProg = false;
    bool autosave = false;
    bool needNoHelp = false;

    // Found out by the start; part of the snapshot once the start has settled.
    /// The starting page was made by a site builder whose pages want GET.
    bool siteBuilder = false;

    /// What the page parser reads. `parser.checkImages` is settled by the start (images on, or an
    /// orphaned-images check).
    KstvParser::Settings parser;

    /// What the URL model is told when the crawl asks it about a record of this scan.
    ModelSettings modelSettings() const
    {
        ModelSettings model;
        model.dontReportRedirects = dontReportRedirects;
        model.flagBlacklisted = flagBlacklisted;
        model.compatibilityMapping = compatibilityMapping;
        return model;
    }

    /// The live part as it was when the scan started; the scan follows its own site's form from
    /// there (see `CrawlSite::liveSettings`).
    LiveScanSettings live;
};
