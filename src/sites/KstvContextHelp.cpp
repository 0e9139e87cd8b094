/*
 * Holds the help texts of the settings and answers what a help button's action name leads to. The
 * texts sit in one constant table, built on first use and searched by action name. Two further
 * checks recognise names that lie outside the table: a fixed set of empty actions and the one that
 * opens an article. For a topic that was found, the remaining functions work out the size of its
 * popover from the length of the text and build the address of further help from its key. Apart
 * from the table, no state is kept between calls.
 */
#include "sites/KstvContextHelp.h"

#include "platform/Localiser.h"

namespace KstvContextHelp {

namespace {

    // Builds one entry of the table from plain literals, so that the long list below stays free of
    // conversions.
    Topic topic(const char* action, const char* key, const char* text)
    {
        // The action and key are read as Latin-1 and must therefore stay within plain ASCII in a
        // UTF-8 source. Only the text may hold other characters, since it is read as UTF-8.
        return Topic { QString::fromLatin1(action), QString::fromLatin1(key), QString::fromUtf8(text) };
    }

    // None of these names has an entry in topics(), so topicForAction returns null for them.
    // isEmptyAction lets a caller tell them from a name that is simply unknown. A name that is
    // given a topic later should be removed here, or both functions will answer for it.
    const char* const emptyActions[]
        = { "gettingstarted", "index", "local", "list", "seo", "settings", "sitemap", "validation" };

}

// The list is built on the first call and lives until the program ends. It is returned by
// reference, and topicForAction hands out pointers into it, so it must stay constant: adding or
// removing entries at run time could leave those pointers dangling.
const QList<Topic>& topics()
{
    // Each entry gives the action name, the key and the text, in that order. The action is what
    // the lookup compares, so it must be unique; of two equal ones the second would never be
    // found. Keys may repeat, as "Robots- Sitemap" does for robotsSitemap and
    // sitemapFilenameOption, which then lead to the same help address. A long text is written as
    // adjacent literals that the compiler joins, so each piece needs its own space at the seam.
    static const QList<Topic> list {
        topic("aboveDomain", "AboveDomain",
            "Relative links such as \"../\" that climb above the root of the site are technically errors, but browsers "
            "quietly assume the root instead. With this setting on, the scan assumes the same."),
        topic("archive", "Archive",
            "Each page can be archived while the site is scanned and saved to disc when the scan ends; the location "
            "can "
            "be remembered. The archive can be converted for browsing from disc: the directory structure is recreated "
            "and links are made relative."),
        topic("autosave", "Autosave",
            "The latest scan of each site is saved automatically. Large sites take a lot of disc space. Scan data can "
            "also be saved and opened by hand, and autosaved data is managed from the Tools menu."),
        topic("managesaved", "Autosave manage",
            "Click a column header to sort by date, site name or size. The trash button moves a file to the trash; "
            "hold the option key to delete it at once."),
        topic("blacklisting", "Blacklisting",
            "Rules to ignore URLs, not check them or not follow them. Give partial URLs, or words of the page when "
            "content search is on. \"*\" stands for any characters and \"$\" for the end."),
        topic("cookie", "Cookies",
            "Handling cookies may be needed to log in or when a site chooses its language by cookie. Use it with care, "
            "and stay logged out of the site in other programs while it scans."),
        topic("customheaders", "Custom header fields",
            "These field names and values are included in the server request header sent to all urls."),
        topic("customposts", "Custom post fields",
            "Used only when authentication is on: these names and values are sent by POST to the starting URL only."),
        topic("deletegoodlinks", "No Good Links",
            "This has no effect during the scan. When it ends, good links (and with them page and SEO data) are "
            "cleared, which helps with very large sites and little memory."),
        topic("finishctions", "Finish actions",
            "The actions taken when a scan ends: by the perform-actions button, automatically when the scan was "
            "started with actions, and after scheduled scans."),
        topic("formactions", "Form actions",
            "The submission address of each form is reported and tested, without sending any fields."),
        topic("sessid", "Session id",
            "Ignores a session id parameter in the query string and keeps the rest, for sites whose session id changes "
            "during a scan."),
        topic("images", "Checking images",
            "The link check will also check for broken images (<img src=...) Their alt text will be displayed in place "
            "of link text in the links reports."),
        topic("loadImages", "Loading images",
            "With images loaded, their sizes are the real sizes received. Otherwise sizes come from the Content-Length "
            "header and may be compressed sizes or missing. Only available when images are checked."),
        topic("renderjs", "Javascript",
            "Each page is rendered with its scripts before its links are read. This is costly, and only scripts that "
            "run while the page loads count."),
        topic("linksinpdfs", "Links in pdfs",
            "PDF documents are loaded so that their links are reported, checked and followed like those of pages. "
            "This costs time."),
        topic("keywords", "Keywords",
            "Keyword analysis during the scan, needed for keyword search and the keyword-stuffing reports of the SEO "
            "results."),
        topic("lastmod", "Lastmod",
            "Note that, at present, if you change the lastmod or pdf setting, you'll need to re-scan"),
        topic("linkedfiles", "Linked files",
            "Linked resources such as css and javascript (<link rel=..) will also be checked and reported with the "
            "links reports."),
        topic("internal", "Internal links only",
            "This setting makes the scan more efficient if you're only interested in internal links; generating a "
            "sitemap, for example."),
        topic("linkslimit", "Links limits",
            "The scan stops at this number of links. It is set per site; the default for new sites is in the "
            "preferences."),
        topic("levelslimit", "Levels limits",
            "The depth in clicks from the starting page. It is set per site; the default for new sites is in the "
            "preferences."),
        topic("localdefault", "Local default filename",
            "When a local folder is scanned, the file name assumed for a link to a directory, usually index.html."),
        topic("missing", "Missing link url",
            "When on, empty link targets and placeholders are flagged as bad links; otherwise they are ignored."),
        topic("noresults", "No results",
            "No links were found on the starting page. Try other user-agent strings, JavaScript rendering or cookies, "
            "and if that does not help, contact support."),
        topic("occurrenceslimit", "Occurrences limits",
            "Limits how many occurrences of a link are stored. It is set per site; the default for new sites is in "
            "the preferences."),
        topic("orphanIgnoreList", "orphan Ignore List",
            "Directory or file names to ignore in the orphan check, one per line. File extensions work; wildcard "
            "patterns do not."),
        topic("orphanStartingFile", "orphan starting file",
            "This starting file should correspond with the home page / starting url for this site"),
        topic("nofollow", "Nofollow",
            "Links with the rel nofollow attribute (not the robots meta tag) are listed and checked but not followed."),
        topic("querystring", "Querystring",
            "The query string is the part of an address after \"?\". Ignore query strings when they do not change the "
            "page (session ids, for example); keep them when they select the page shown."),
        topic("redirectcolour", "Redirects",
            "The redirect colour marks redirected links even when their target is good. Make the colour transparent, "
            "or switch redirect reporting off in the preferences."),
        topic("robots", "Robots",
            "The scan can observe robots.txt. Of several groups, the one for Googlebot is used, failing that the one "
            "for \"*\"."),
        topic("robotsSitemap", "Robots- Sitemap",
            "These settings affect only which pages the sitemap includes. Observing robots.txt during the scan is a "
            "site setting among its rules."),
        topic("sitemapFilenameOption", "Robots- Sitemap",
            "The file will be XML either way but google expects the sitemap to be named sitemap.txt"),
        topic("searchbodytext", "search-body-text",
            "Body text means the page's main text, with header, footer and navigation included or not as set for "
            "spelling in the preferences. Use the whole source when in doubt."),
        topic("schedule", "Schedule",
            "Scheduled scans start the application at the set time, scan the site and perform the chosen finish "
            "actions."),
        topic("soft404", "Soft404",
            "A soft 404 is a page that says it was not found while the server answers 200, which hides broken links "
            "and harms search results. The scan can flag pages that contain a given unique text, such as a not-found "
            "message."),
        topic("spellcheck", "Spellcheck",
            "Spelling and grammar are checked during the scan (grammar is costly) with the system's languages and "
            "the words you have taught it."),
        topic("subdomain", "Subdomain setting",
            "With this setting on, a host name with and without the \"www.\" prefix count as one."),
        topic("threads", "Threads / timeout / delay",
            "More simultaneous requests crawl faster but load the computer and the server, which may start to fail. "
            "Fewer disturb less. Experiment to find what suits the site."),
        topic("tolerance", "tolerance",
            "How tolerant the parser is of ambiguous markup, such as mismatched quotes or unsafe characters in URLs."),
        topic("trustinvalid", "Trust invalid server cert",
            "Trusts every invalid or expired certificate instead of reporting an invalid-certificate status."),
        topic("trailingSlash", "Trailing slash",
            "With this setting on, an address with and without a trailing slash count as one."),
        topic("useragent", "Useragent String",
            "The user-agent string can be changed to look like a browser: choose one from the menu or paste one."),
        topic("verbosity", "Verbosity",
            "Any level but silent writes to the console and a log file. The level is lowered to a few warnings at "
            "every launch."),
        topic("wordpressthing", "File extension",
            "A starting URL without a file extension may be a directory or a page, which decides whether the scan is "
            "limited to that directory. This is detected automatically, with a question when needed, and can be "
            "changed here."),
    };
    return list;
}

// Returns a pointer into the table, which the caller must not delete, or null if no entry has this
// action. Callers have to test for null, since the empty actions and "authentication" have no
// entry either.
const Topic* topicForAction(const QString& action)
{
    for (const Topic& entry : topics()) {
        // The comparison is exact and respects case: "loadImages" finds its topic, "loadimages"
        // does not.
        if (entry.action == action)
            return &entry;
    }
    return nullptr;
}

// Tells whether the action is one of the fixed names that have no help text. False does not mean
// that a topic exists; only topicForAction can tell that.
bool isEmptyAction(const QString& action)
{
    for (const char* name : emptyActions) {
        // The comparison covers the whole name and respects case, so "local" matches while
        // "localdefault", which has a topic, does not.
        if (action == QLatin1String(name))
            return true;
    }
    return false;
}

// This one action has neither a topic nor a place among the empty actions. A caller that asks only
// the other two functions would take it for an unknown name.
bool opensArticle(const QString& action) { return action == QLatin1String("authentication"); }

// Keeps only the top left corner of the given frame. Its old width and height are ignored, so
// calling this again with the same text gives the same result.
QRect resizeFrameForString(const QRect& frame, const QString& text)
{
    // The height is estimated from the number of characters and not measured with a font: 17 for
    // every full 55 characters, plus a fixed 67. A text of 200 characters gives 200 / 55 = 3, so 3
    // * 17 + 67 = 118. The division drops the rest, so 109 characters count as one step (84) and
    // 110 as two (101). An empty text, or one below 55 characters, gets the 67 alone. The size
    // counts UTF-16 units, so a character outside the basic plane counts twice.
    return QRect(frame.topLeft(), QSize(popoverWidth, int(text.size() / 55) * 17 + 67));
}

// Appends the topic's key to the support page as its subject. The page should come without a query
// of its own, because the "?" is always added here.
QUrl moreHelpUrl(const QString& supportPage, const QString& topicKey)
{
    QString subject = topicKey;
    // Only spaces are replaced, so "Custom header fields" becomes "Custom_header_fields". A new
    // key should avoid "#" and "&", which have a meaning of their own in an address: "#" would cut
    // the subject short and start a fragment. The slashes in "Threads / timeout / delay" may stand
    // in a query as they are.
    subject.replace(QLatin1Char(' '), QLatin1Char('_'));
    // All three places are filled in a single pass, so a percent sign followed by a digit in the
    // support page's address is kept and not replaced by a later argument.
    return QUrl(QStringLiteral("%1%2%3").arg(supportPage, QStringLiteral("?subject="), subject));
}

}
