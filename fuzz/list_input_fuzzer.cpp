// The sitemap and URL-list readers on arbitrary bytes; the first byte picks the reader.

#include "FuzzSetup.h"
#include "parse/KstvParser.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    quietFuzzEnvironment();
    if (size == 0)
        return 0;
    const bool xml = data[0] & 0x01;
    const QByteArray input(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    auto parser = KstvParser::initWithDataWithSEOCheckNoIndexUseEncodingPlainTextMode(
        input, true, true, TextEncodings::Utf8, true, KstvParser::Settings());
    if (!parser)
        return 0;
    if (xml)
        parser->setXMLMode();
    // Every answer consumes input, so the number of answers is bounded by the input's length.
    qsizetype answers = 0;
    while (parser->getNextHref()) {
        if (++answers > input.size() + 1)
            __builtin_trap();
    }
    if (parser->getNextHref())
        __builtin_trap(); // a reader at its end stays there
    return 0;
}
