// The page parser on arbitrary bytes: the pass, the link hand-out and every page-data answer.
// The first byte picks the settings and the encoding, so one corpus covers them all.

#include "FuzzSetup.h"
#include "parse/KstvParser.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    quietFuzzEnvironment();
    if (size == 0)
        return 0;
    const std::uint8_t flags = data[0];
    const QByteArray page(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    KstvParser::Settings settings;
    settings.checkImages = flags & 0x01;
    settings.linkedFiles = flags & 0x02;
    settings.formActions = flags & 0x02;
    settings.consolidateWhitespace = !(flags & 0x04);
    settings.ignoreNav = flags & 0x08;
    settings.ignoreHeader = flags & 0x08;
    settings.includeAltText = !(flags & 0x10);
    settings.onlyParas = flags & 0x20;
    static const TextEncoding encodings[]
        = { TextEncodings::Utf8, TextEncodings::Latin1, TextEncodings::ShiftJis, TextEncodings::None };
    const TextEncoding encoding = encodings[(flags >> 6) & 0x03];

    (void)KstvParser::pageIsMetaRefresh(page);
    (void)KstvParser::pullOutMetaRefreshUrl(page);
    (void)KstvParser::extractCharsetFromHTML(page);

    auto parser = KstvParser::initWithDataWithSEOCheckNoIndexUseEncodingPlainTextMode(
        page, true, true, encoding, false, settings);
    if (!parser)
        return 0;
    qsizetype total = 0;
    total += parser->getLinkText().size(); // before the first URL: the first entry's text
    while (const std::optional<QString> url = parser->getNextHref()) {
        total += url->size() + parser->getLinkText().size() + parser->getRel().size() + parser->getTargetAttr().size()
            + parser->getHreflang().size();
    }
    total += parser->getTitle().size() + parser->getCanonical().size() + parser->getTextContent().size();
    total += parser->getBaseHref().value_or(QString()).size();
    total += parser->getHeadings().value_or(QStringList()).size();
    total += parser->getMetaData().size();
    return total < 0 ? 1 : 0;
}
