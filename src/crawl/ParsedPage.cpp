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
    page.runTextChecks(*job.settings, job.isPDF);
    return page;
}

void ParsedPage::runTextChecks(const ScanSettings& settings, bool isPDF)
{
    if (!parser || parser->getLength() <= 0)
        return;
    if (settings.countKeywords)
        keywordStuffed = parser->isKeywordStuffed();
    if (isPDF)
        return;
    if (settings.checkSpelling) {
        spellingCount = parser->getSpellingCount();
        misspelledWords = parser->getAllSpelling();
    }
    if (settings.checkGrammar)
        grammar = parser->getGrammarCount();
}
