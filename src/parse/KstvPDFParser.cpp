#include "parse/KstvPDFParser.h"

#include "platform/Log.h"
#include "platform/PdfDocument.h"

namespace {

// Link rectangles are often drawn tight around the words or a little inside them; growing them
// keeps the edge letters in the text.
constexpr qreal kLinkTextMargin = 2.0;

} // namespace

KstvPDFParser::KstvPDFParser(const QByteArray& data)
    : KstvParser(data)
{
}

std::unique_ptr<KstvPDFParser> KstvPDFParser::initWithData(const QByteArray& data)
{
    if (data.isEmpty()) {
        Log::line(1, QStringLiteral("KstvPDFParser: data is invalid"));
        return nullptr;
    }
    std::unique_ptr<KstvPDFParser> parser(new KstvPDFParser(data));
    parser->m_linkCollection.reserve(10);
    parser->m_linkTextCollection.reserve(10);

    const std::unique_ptr<PdfDocument> document = PdfDocument::fromData(data);
    if (!document || document->pageCount() < 1)
        return parser;
    for (const PdfLink& link : document->links()) {
        // Jumps inside the document and other actions lead nowhere the crawl can follow.
        if (link.kind != PdfLink::Kind::Uri)
            continue;
        const QUrl url(link.uri);
        if (link.uri.isEmpty() || !url.isValid())
            continue;
        const QRectF grown
            = link.rectInPoints.adjusted(-kLinkTextMargin, -kLinkTextMargin, kLinkTextMargin, kLinkTextMargin);
        parser->m_linkTextCollection.append(document->textInRect(link.pageIndex, grown).trimmed());
        parser->m_linkCollection.append(url);
    }
    return parser;
}

std::optional<QString> KstvPDFParser::getNextHref()
{
    if (m_posInLinkArray >= m_linkCollection.size())
        return std::nullopt;
    return m_linkCollection.at(m_posInLinkArray++).toString(QUrl::FullyEncoded);
}

QString KstvPDFParser::getLinkText()
{
    const qsizetype index = m_posInLinkArray - 1;
    if (index < 0 || index >= m_linkTextCollection.size())
        return {};
    return m_linkTextCollection.at(index);
}
