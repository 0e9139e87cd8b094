/*
 * Builds the table of default settings and registers it with a given store at launch. One function
 * holds the product address, and the user agent, the sitemap template and the report header are
 * put together from it; those texts, the report styles and the colour lists then become values in
 * a single map. The launch step reads the stored verbosity before it registers that map and again
 * afterwards, so the order of its statements matters.
 */
#include "app/StartupDefaults.h"

#include "platform/Defaults.h"
#include "platform/Log.h"

namespace StartupDefaults {

// The single source of the address for the three texts built from it. It has to keep its final
// slash, because the report header appends "images/..." directly to it.
QString productPageAddress() { return QStringLiteral("https://tarvelin.example/"); }

// The address is joined on at run time, so changing productPageAddress() also changes the value
// that table() registers under the key of the same name.
QString userAgentString() { return QStringLiteral("Mozilla/5.0 (compatible; Tarvelin/8; +") + productPageAddress(); }

QString xmlSitemapTemplate()
{
    // The marker is filled here, so the registered template already holds the address and no "%1".
    // The address lands inside an XML comment, where two hyphens in a row are not allowed; an
    // address containing them would make the template ill-formed.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">\n"
                          "<!-- created with Tarvelin from %1 -->\n"
                          "\n"
                          "\n"
                          "</urlset>")
        .arg(productPageAddress());
}

QString customReportHtmlHeader()
{
    // The marker occurs twice, for the normal and the double-density image, and replace() fills
    // both. It matches the literal text "%1" alone, so the percent sign in "width: 100%;" stays as
    // it is.
    return QStringLiteral("<img src=\"%1images/logo64.png\" srcset=\"%1images/logo128.png 2x\" "
                          "style=\"width:64px;height:64px;vertical-align: sub\">"
                          "<div style = \"width: 100%;height: 1px;overflow: hidden;border-bottom: #b6b6d2 1px solid;\">"
                          "</div>")
        .replace(QStringLiteral("%1"), productPageAddress());
}

QString customReportHtmlStyles()
{
    // This text goes out exactly as written, with no marker to fill, so "90%" needs no escaping.
    // It would need a second look if an arg() call were ever added. The two closing newlines leave
    // an empty line before whatever is appended.
    return QStringLiteral("<style>\n"
                          "table {\n"
                          "\tpadding: 2px;\n"
                          "\tmargin: 2px;\n"
                          "\tborder: none;\n"
                          "\tfont-family: monospace;\n"
                          "\ttext-align: left;\n"
                          "}\n"
                          "th {\n"
                          "\tbackground: #eee;\n"
                          "}\n"
                          "td {\n"
                          "\theight: 1em;\n"
                          "\twhite-space: nowrap;\n"
                          "\toverflow: hidden;\n"
                          "}\n"
                          "td.alt {\n"
                          "\tbackground: #f0f0ff;\n"
                          "}\n"
                          "p {\n"
                          "\tfont-family: arial,sans-serif;\n"
                          "\tfont-size: 90%;\n"
                          "}\n"
                          "h1, h2, h3 {\n"
                          "\tfont-family: arial,sans-serif;\n"
                          "\tfont-size: 1.4em;\n"
                          "\tfont-weight: 200;\n"
                          "\tcolor: #666;\n"
                          "}\n"
                          "</style>\n\n");
}

// Packs a colour as four doubles in the fixed order red, green, blue, alpha. The components passed
// in by table() are fractions from 0 to 1, not bytes: 1.0, 0.8, 0.4, 1.0 is 255, 204, 102 at full
// opacity. Nothing is clamped here.
QVariantList colour(double red, double green, double blue, double alpha)
{
    return QVariantList { red, green, blue, alpha };
}

// Builds a new map on each call. Keys are case-sensitive and follow no single style
// ("includeLastmod" beside "includepdfsinsitemap"), so a new entry must be spelled exactly as its
// reader spells it. If a key were listed twice, the later entry would win without any warning.
QVariantMap table()
{
    // Numbers that their readers treat as text are registered as text on purpose.
    const bool yes = true;
    // Typed as bool so that the variants hold booleans; a plain 0 or 1, as in "sitemapOptions", is
    // stored as an integer instead.
    const bool no = false;
    return QVariantMap {
        { QStringLiteral("sitesTableIconSize"), 65.0 },
        { QStringLiteral("organiseIntoFolders"), no },
        { QStringLiteral("websitesSortKey"), QStringLiteral("name") },
        { QStringLiteral("linksLimit"), QStringLiteral("200000") },
        { QStringLiteral("levelsLimit"), QStringLiteral("100") },
        { QStringLiteral("limitOccurrences"), no },
        { QStringLiteral("occurrencesLimit"), QStringLiteral("100") },
        { QStringLiteral("userAgentString"), userAgentString() },
        { QStringLiteral("dontReportRedirects"), no },
        { QStringLiteral("ignoreScheme"), no },
        { QStringLiteral("httpIsExternal"), yes },
        { QStringLiteral("tolerateUpADirectory"), no },
        { QStringLiteral("flagBlacklisted"), no },
        { QStringLiteral("soft404Terms"), QStringLiteral("website-unavailable\nOpenDNS\nindex of /\nn'existe plus") },
        { QStringLiteral("shouldCheckForSoft404"), no },
        { QStringLiteral("runAllToCompletion"), no },
        { QStringLiteral("alwaysUseGET"), no },
        { QStringLiteral("maximumBodyMegabytes"), 50 },
        { QStringLiteral("caseSensitiveFileURLs"), yes },
        { QStringLiteral("showPiecharts"), yes },
        { QStringLiteral("animateDockIcon"), yes },
        { QStringLiteral("needNoHelp"), no },
        { QStringLiteral("autosave"), yes },
        { QStringLiteral("checkForOrphanedImages"), no },
        { QStringLiteral("checkForOrphanedPDFs"), no },
        { QStringLiteral("sitemapObservesRobotsTxt"), no },
        { QStringLiteral("sitemapObservesRobotsMetaNoindex"), yes },
        { QStringLiteral("sitemapObservesCanonicalElsewhere"), yes },
        { QStringLiteral("includepdfsinsitemap"), no },
        { QStringLiteral("includeLastmod"), yes },
        { QStringLiteral("includeimagesinsitemap"), no },
        { QStringLiteral("uniqueimagesinsitemap"), yes },
        { QStringLiteral("includevideoinsitemap"), no },
        { QStringLiteral("uniquevideoinsitemap"), yes },
        { QStringLiteral("sitemapOptions"), 0 },
        { QStringLiteral("sitemapFilenameOptions"), 1 },
        { QStringLiteral("XMLSitemapTemplate"), xmlSitemapTemplate() },
        { QStringLiteral("observeCanonicalRuleForDotSitemap"), yes },
        { QStringLiteral("limitLevelsForDotSitemap"), yes },
        { QStringLiteral("limitLevelsForDotSitemapTo"), QStringLiteral("3") },
        { QStringLiteral("useColourInSitemap"), no },
        { QStringLiteral("tooManyLinks"), QStringLiteral("100") },
        { QStringLiteral("metaDescriptionMax"), QStringLiteral("200") },
        { QStringLiteral("metaDescriptionMin"), QStringLiteral("30") },
        { QStringLiteral("metaTitleMax"), QStringLiteral("60") },
        { QStringLiteral("maxThinContent"), QStringLiteral("250") },
        { QStringLiteral("maxKeywordDensity"), QStringLiteral("4.0") },
        { QStringLiteral("removeWhenSpellingReviewed"), no },
        { QStringLiteral("SEOCountKeywordsInContent"), no },
        { QStringLiteral("minDeepContent"), 6 },
        { QStringLiteral("validationURL"), QStringLiteral("https://validator.w3.org/") },
        { QStringLiteral("parserContentConsolidateWhitespace"), yes },
        { QStringLiteral("parserContentIgnoreNav"), yes },
        { QStringLiteral("parserContentIgnoreHeader"), yes },
        { QStringLiteral("parserContentIncludeAltText"), yes },
        { QStringLiteral("parserContentOnlyParas"), no },
        { QStringLiteral("precomposedStringWithCompatibilityMapping"), no },
        { QStringLiteral("headingLevelMax"), 4 },
        { QStringLiteral("useTextContent"), no },
        { QStringLiteral("displayLabels"), yes },
        { QStringLiteral("displayPageTitle"), 0 },
        { QStringLiteral("byStatusWhichStatus"), 0 },
        { QStringLiteral("alertRogueHttp"), yes },
        { QStringLiteral("reverseSearch"), no },
        { QStringLiteral("limitLevels"), no },
        { QStringLiteral("ShowThumbsInSites"), QStringLiteral("1") },
        { QStringLiteral("showChartsInReport"), yes },
        { QStringLiteral("v7DubiousColour"), colour(1.0, 0.8, 0.4, 1.0) },
        { QStringLiteral("v7BadColour"), colour(1.0, 0.4, 0.4, 1.0) },
        { QStringLiteral("v7ErrorColour"), colour(1.0, 0.4, 0.4, 1.0) },
        { QStringLiteral("convertArchivedPages"), no },
        { QStringLiteral("CustomReportHTMLHeader"), customReportHtmlHeader() },
        { QStringLiteral("CustomReportHTMLStyles"), customReportHtmlStyles() },
        { QStringLiteral("monitorTimeout"), QStringLiteral("60") },
        { QStringLiteral("monitorAlertWithAlert"), no },
        { QStringLiteral("monitorAlertWithEmail"), no },
        { QStringLiteral("monitorAlertWithLogFile"), no },
        { QStringLiteral("monitorAlertEmailAddress"), QString() },
        { QStringLiteral("monitorAlertLogFileDirectory"), QString() },
        { QStringLiteral("noUpdateAvaliable"), yes },
        { QStringLiteral("verbosity"), 0 },
    };
}

// A verbosity of 2 or more lasts for one launch. With 3 stored, the launch line is logged and the
// value is then set to 1; a stored 1 passes neither test and is left alone.
void registerAtLaunch(Defaults& defaults)
{
    // One constant serves both reads and the write, and it must match the "verbosity" key in
    // table().
    const QString verbosity = QStringLiteral("verbosity");
    // Gated on the given store rather than the log's own, and read before registration on
    // purpose: it is the value the user left at the previous launch.
    if (defaults.integer(verbosity) >= 2)
        Log::line(0, QStringLiteral("application did finish launching"));
    // Registers 0 for verbosity among the rest, which is below the threshold of 2 tested on either
    // side of this call.
    defaults.registerDefaults(table());
    // The reset has to come after the launch line: done earlier, it would lower the value to 1 and
    // the first test could no longer succeed.
    if (defaults.integer(verbosity) >= 2)
        defaults.set(verbosity, 1);
}

}
