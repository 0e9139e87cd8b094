/*
 * Builds the typed settings of a scan by copying each form control and defaults key into its
 * field. Steps that change the form, settleFormForScan and setStartIsPage, have to run before
 * read, because read takes copies and a later change does not reach them. read fills its parser
 * and live parts through parserSettings and readLive, and readLive can also be called alone while
 * a scan runs. No state is kept between calls, and the defaults are only read, so a form change is
 * the one lasting effect.
 */
#include "sites/ScanSettingsReader.h"

#include "platform/Defaults.h"
#include "sites/KstvSettingsForm.h"

namespace {

// A missing control and an empty field both satisfy isEmpty(), so callers need one test for the
// two cases.
QString formText(const KstvSettingsForm& form, const QString& name)
{
    return form.hasControl(name) ? form.text(name) : QString();
}

// The presence test comes first and short-circuits, so isOn is not asked about a control the form
// lacks; such a box reads as off.
bool formOn(const KstvSettingsForm& form, const QString& name) { return form.hasControl(name) && form.isOn(name); }

bool formOn(const KstvSettingsForm& form, const char* name) { return formOn(form, QLatin1String(name)); }

// The window's controls are missing from a form that was never shown in a window: they read as
// unset, without the form's complaint about a name it does not hold.
int formState(const KstvSettingsForm& form, const char* name)
{
    return form.hasControl(QLatin1String(name)) ? form.state(QLatin1String(name)) : 0;
}

// Answers -1 for a missing pop-up, because 0 is a real choice: for "multipleSearchTerms" it means
// one term.
int formTag(const KstvSettingsForm& form, const char* name)
{
    return form.hasControl(QLatin1String(name)) ? form.selectedTag(QLatin1String(name)) : -1;
}

QString formTitle(const KstvSettingsForm& form, const char* name)
{
    return form.hasControl(QLatin1String(name)) ? form.selectedTitle(QLatin1String(name)) : QString();
}

bool key(const Defaults& defaults, const char* name) { return defaults.boolean(QLatin1String(name)); }

} // namespace

// Each control is added only when the form lacks it, so calling this again on the same form leaves
// existing controls and their values alone.
void ScanSettingsReader::addWindowControls(KstvSettingsForm& form)
{
    for (const char* box : { "checkErrorPages", "uniqueTitleButton", "dontHighlightButton", "reverseSearch" }) {
        if (!form.hasControl(QLatin1String(box)))
            form.addControl(QLatin1String(box), KstvSettingsForm::Kind::Checkbox);
    }
    if (!form.hasControl(QStringLiteral("filterSitemapByTerm")))
        form.addControl(QStringLiteral("filterSitemapByTerm"), KstvSettingsForm::Kind::TextView);
    for (const char* popUp : { "multipleSearchTerms", "sitemapChangeFrequency" }) {
        if (!form.hasControl(QLatin1String(popUp)))
            form.addControl(QLatin1String(popUp), KstvSettingsForm::Kind::PopUp);
    }
}

// Works on the form rather than on the snapshot, so the person sees the values the scan uses. The
// form must already hold "imgButton" and "linksLimitField", as neither is checked for here.
bool ScanSettingsReader::settleFormForScan(KstvSettingsForm& form, const Defaults& defaults)
{
    bool changed = false;
    // Sitemaps can list images only if the scan looks at them, so the default wins over an
    // unticked box. A box that is already on does not count as a change.
    if (key(defaults, "includeimagesinsitemap") && !form.isOn(QStringLiteral("imgButton"))) {
        form.setOn(QStringLiteral("imgButton"), true);
        changed = true;
    }
    const qint64 limit = form.integerValue(QStringLiteral("linksLimitField"));
    // Out-of-range values on either side become the maximum: -1 and 7000000 both turn into
    // 6000000. A limit of 0 is in range here and stays as typed.
    if (limit > ScanSettings::maximumLinksLimit || limit < 0) {
        form.setText(QStringLiteral("linksLimitField"), QString::number(ScanSettings::maximumLinksLimit));
        changed = true;
    }
    return changed;
}

// read picks this box up as wordpressUrls, so it has to be set before the snapshot is taken.
void ScanSettingsReader::setStartIsPage(KstvSettingsForm& form) { form.setOn(QStringLiteral("wordpressUrls"), true); }

KstvParser::Settings ScanSettingsReader::parserSettings(const Defaults& defaults)
{
    KstvParser::Settings settings;
    // Absent Boolean keys read as NO, except "trimWhitespace" which reads as YES.
    settings.consolidateWhitespace = key(defaults, "parserContentConsolidateWhitespace");
    settings.ignoreNav = key(defaults, "parserContentIgnoreNav");
    settings.ignoreHeader = key(defaults, "parserContentIgnoreHeader");
    settings.includeAltText = key(defaults, "parserContentIncludeAltText");
    settings.onlyParas = key(defaults, "parserContentOnlyParas");
    const QString trimKey = QStringLiteral("trimWhitespace");
    // An absent key must give true, which a plain Boolean read would not: no value gives true, a
    // stored NO gives false, a stored YES gives true.
    settings.trimWhitespace = !defaults.hasValueForKey(trimKey) || defaults.boolean(trimKey);
    settings.maxKeywordDensity = KstvParser::keywordDensityFrom(defaults.object(QStringLiteral("maxKeywordDensity")));
    return settings;
}

// Reads both controls without a presence test, so the form must hold "numberOfThreads" and
// "delayField".
LiveScanSettings ScanSettingsReader::readLive(const KstvSettingsForm& form)
{
    LiveScanSettings live;
    live.requestSlots = form.sliderValue(QStringLiteral("numberOfThreads"));
    live.delaySeconds = form.doubleValue(QStringLiteral("delayField"));
    return live;
}

ScanSettings ScanSettingsReader::read(const KstvSettingsForm& form, const Defaults& defaults, const SiteFacts& site)
{
    // Starts from the defaults in the struct; fields not assigned below, such as siteBuilder, keep
    // them.
    ScanSettings settings;

    settings.levelsLimit = form.integerValue(QStringLiteral("levelsLimitField"));
    // Copied without a range check: the limit is within 0 to 6000000 only if settleFormForScan has
    // corrected the form first.
    settings.linksLimit = form.integerValue(QStringLiteral("linksLimitField"));
    settings.singlePage = formOn(form, "followButton");
    settings.ignoreSubdomain = formOn(form, "subdomainButton");
    settings.wordpressUrls = formOn(form, "wordpressUrls");

    settings.uniqueTitle = formOn(form, "uniqueTitleButton");
    settings.checkSpelling = formOn(form, "checkSpellingButton");
    settings.checkGrammar = formOn(form, "checkGrammarButton");
    settings.runJS = formOn(form, "runJS");
    settings.hashIsBad = formOn(form, "hashIsBad");
    // The box can have more than two states, so the raw state is compared with 0: a mixed state
    // counts as on, like a tick.
    settings.sitemapOnly = formState(form, "sitemapOnly") != 0;
    settings.trimQuery = formOn(form, "qsButton");
    settings.ignoreSlash = formOn(form, "slashButton");
    settings.robotsBlacklisting = formOn(form, "blacklistByRobotsTxtCheckBox");
    settings.contentCheckState = formState(form, "blacklistCheckContentCheckBox");
    settings.nofollowState = formState(form, "nofollowCheckbox");
    settings.parsePDFs = formOn(form, "parsePDFs");
    // Both boxes are needed: with images off, a tick left in "loadImgButton" has no effect.
    settings.loadImages = formOn(form, "imgButton") && formOn(form, "loadImgButton");
    // The box as the person sees it (ticked by the start when sitemaps take images), not the
    // stored site, which may lack the key or not have the tick yet.
    settings.imagesOn = formOn(form, "imgButton");
    // Ticking "countKeywords" switches the archive on even when the archive box itself is off.
    settings.archive = formOn(form, "archiveButton") || formOn(form, "countKeywords");
    settings.countKeywords = site.countKeywords;
    settings.checkErrorPages = formOn(form, "checkErrorPages");
    settings.ignoreSessid = formOn(form, "ignoreSessid");
    const QString sessid = formText(form, QStringLiteral("sessidParam"));
    // The "=" is added here, so the field holds the bare name: "token" becomes "token=", and an
    // empty or missing field becomes "sid=".
    settings.sessidParam = sessid.isEmpty() ? QStringLiteral("sid=") : sessid + u'=';
    // The box is worded in the negative, so a form without it leaves highlighting on.
    settings.highlight = !formOn(form, "dontHighlightButton");

    // A form without the field uses 60 seconds; either value still passes through the sanitiser.
    settings.timeoutSeconds = UrlRequest::sanitisedTimeoutSeconds(
        form.hasControl(QStringLiteral("timeoutField")) ? form.doubleValue(QStringLiteral("timeoutField")) : 60.0);
    const QString bodyLimitKey = QStringLiteral("maximumBodyMegabytes");
    if (defaults.hasValueForKey(bodyLimitKey)) {
        // Fractions are allowed: 0.5 gives 524288 bytes. Zero, negative, oversized and NaN values
        // all fail the test below and leave the struct's default limit in place.
        const double megabytes = defaults.real(bodyLimitKey);
        // Up to a terabyte: anything beyond, or no number at all, is a mistake.
        if (megabytes > 0 && megabytes <= 1024.0 * 1024.0)
            settings.maximumBodyBytes = qint64(megabytes * 1024 * 1024);
    }
    // Without the presence test an unset key could not be told from a stored text; skipping the
    // assignment keeps the string null, which means no User-Agent is sent.
    if (defaults.hasValueForKey(QStringLiteral("userAgentString")))
        settings.userAgent = defaults.string(QStringLiteral("userAgentString"));
    settings.alwaysUseGET = key(defaults, "alwaysUseGET");
    settings.handleCookies = formOn(form, "handleCookies");
    settings.trustInvalidCertificate = formOn(form, "trustInvalidCert");
    settings.attemptAuthenticate = formOn(form, "attemptAuthenticate");
    settings.securityToken = formOn(form, "securityToken");
    settings.userName = formText(form, QStringLiteral("authenticationUsername"));
    settings.password = formText(form, QStringLiteral("authenticationPassword"));
    settings.userNameField = formText(form, QStringLiteral("authenticationUsernameFieldName"));
    settings.passwordField = formText(form, QStringLiteral("authenticationPasswordFieldName"));
    settings.defaultLocalFileName = formText(form, QStringLiteral("defaultLocalFileName"));
    // Controls are numbered from 1 and the lists from 0, so "customHeaderKey1" lands at index 0.
    // Pairs with empty names are appended too, which gives both lists exactly three entries;
    // whoever uses them has to skip the empty names.
    for (int i = 1; i <= 3; ++i) {
        settings.customHeaders.append({ formText(form, QStringLiteral("customHeaderKey%1").arg(i)),
            formText(form, QStringLiteral("customHeaderValue%1").arg(i)) });
        settings.customPostFields.append({ formText(form, QStringLiteral("customPostKey%1").arg(i)),
            formText(form, QStringLiteral("customPostValue%1").arg(i)) });
    }
    settings.runAllToCompletion = key(defaults, "runAllToCompletion");
    settings.caseSensitiveFileURLs = key(defaults, "caseSensitiveFileURLs");

    settings.httpIsExternal = key(defaults, "httpIsExternal");
    settings.tolerateUpADirectory = key(defaults, "tolerateUpADirectory");
    settings.ignoreScheme = key(defaults, "ignoreScheme");
    settings.includePdfsInSitemap = key(defaults, "includepdfsinsitemap");
    settings.includeImagesInSitemap = key(defaults, "includeimagesinsitemap");
    settings.sitemapObservesRobotsTxt = key(defaults, "sitemapObservesRobotsTxt");
    settings.sitemapObservesRobotsMetaNoindex = key(defaults, "sitemapObservesRobotsMetaNoindex");
    settings.sitemapObservesCanonicalElsewhere = key(defaults, "sitemapObservesCanonicalElsewhere");
    settings.includeLastmod = key(defaults, "includeLastmod");
    settings.sitemapChangeFrequency = formTitle(form, "sitemapChangeFrequency");
    settings.checkSoft404 = key(defaults, "shouldCheckForSoft404");
    // One term a line. Splitting an empty text still gives a list with one empty string, so the
    // list is not empty when no terms are stored.
    settings.soft404Terms = defaults.string(QStringLiteral("soft404Terms")).split(u'\n');

    settings.filterSitemapByTerm = formText(form, QStringLiteral("filterSitemapByTerm"));
    settings.multipleSearchTerms = formTag(form, "multipleSearchTerms");
    // A form without this control gives -1, which is not 0 and therefore selects the page's text
    // rather than the whole source.
    settings.searchEntireSource = formTag(form, "searchEntireSource");
    settings.reverseSearch = formOn(form, "reverseSearch");

    settings.dontReportRedirects = key(defaults, "dontReportRedirects");
    settings.flagBlacklisted = key(defaults, "flagBlacklisted");
    settings.compatibilityMapping = key(defaults, "precomposedStringWithCompatibilityMapping");
    settings.limitOccurrences = formOn(form, "limitOccurrencesCheckbox");
    const QString occurrencesField = QStringLiteral("occurrencesLimitField");
    // Read whether or not limitOccurrences is on, so the number has a meaning only together with
    // that switch.
    settings.occurrencesLimit = form.hasControl(occurrencesField) ? form.integerValue(occurrencesField) : 0;
    settings.checkForOrphanedImages = key(defaults, "checkForOrphanedImages");
    settings.checkForOrphanedPDFs = key(defaults, "checkForOrphanedPDFs");
    settings.showPiecharts = key(defaults, "showPiecharts");
    settings.animateDockIcon = key(defaults, "animateDockIcon");
    settings.dockProg = key(defaults, "dockProg");
    settings.autosave = defaults.hasValueForKey(QStringLiteral("autosave")) && key(defaults, "autosave");
    settings.needNoHelp = key(defaults, "needNoHelp");

    // This replaces the whole parser part, so the per-site switches below must come after it or
    // they would be lost. checkImages also relies on imagesOn having been read above.
    settings.parser = parserSettings(defaults);
    settings.parser.checkImages = settings.imagesOn;
    settings.parser.linkedFiles = formOn(form, "linkedFilesButton");
    settings.parser.formActions = formOn(form, "formActions");

    // Taken from the same form in the same call, so the starting slots and delay match the rest of
    // the snapshot.
    settings.live = readLive(form);
    return settings;
}
