/*
 * Turns a page's bytes into a plain result, on whichever thread calls it. parse picks the PDF or
 * web parser, runs the text checks and, when the job has link rules, resolves the links. Checks
 * that are off leave their fields empty.
 */
#include "crawl/ParsedPage.h"

#include "parse/KstvPDFParser.h"
#include "sites/ScanSettings.h"

ParsedPage ParsedPage::parse(const PageParseJob& job)
{
    ParsedPage page;
    page.parsed = true;
    if (job.isPDF)
        page.parser = KstvPDFParser::initWithData(job.data);
    else
        page.parser = KstvParser::initWithDataWithSEOCheckNoIndexUseEncodingPlainTextMode(
            job.data, true, true, job.encoding, job.plainText, job.settings->parser);
    page.runTextChecks(*job.settings, job.isPDF, job.textChecks.get());
    KstvParser* parser = page.parser.get();
    // Preparing links reads them out of the parser, so a meta refresh is left alone:
    // followMetaRefresh still has to take its target from there.
    if (job.linkRules && !job.isPDF && parser && !parser->isMetaRefresh() && parser->getLength() > 0) {
        if (job.xmlMode)
            parser->setXMLMode();
        const ScopeRules& scope = job.linkRules->scope;
        const ScopeRules::PageBase base
            = scope.pageBase(LinkPreparer::baseUrlFor(job.pageUrl, parser->getBaseHref(), scope.compatibility()));
        page.links
            = PreparedLinks { job.pageUrl, job.xmlMode, LinkPreparer::prepareAll(*parser, base, *job.linkRules) };
    }
    return page;
}

void ParsedPage::runTextChecks(const ScanSettings& settings, bool isPDF, const TextCheckGate* gate)
{
    if (!parser || parser->getLength() <= 0)
        return;
    // Keyword stuffing is checked for PDFs too, so this stands before the return that spares them
    // the language checks.
    if (settings.countKeywords)
        keywordStuffed = parser->isKeywordStuffed();
    if (isPDF)
        return;
    if (settings.checkSpelling) {
        spellingCount = parser->getSpellingCount();
        misspelledWords = parser->getAllSpelling();
    }
    if (settings.checkGrammar)
        grammar = parser->getGrammarCount(gate);
}
