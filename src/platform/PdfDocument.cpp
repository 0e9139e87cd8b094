/*
 * Opens a PDF from memory through Poppler and answers questions about its pages, links and text. A
 * document comes into being only through fromData, which hands back an object only once Poppler
 * has loaded it; the other methods rely on that and do not check the document again. Page queries
 * check the index first, then fetch the page from Poppler afresh, and give an empty result when
 * either step fails.
 */
#include "platform/PdfDocument.h"

#include "platform/Log.h"

#include <poppler-link.h>
#include <poppler-qt6.h>

#include <mutex>

namespace {

// Damaged documents are common on the web; Poppler's complaints about them are diagnostics, not
// errors of ours.
void logPopplerMessage(const QString& message, const QVariant&)
{
    // Checked first so that the message is not formatted when it would not be logged.
    if (Log::enabled(3))
        Log::line(3, QStringLiteral("PDF: %1").arg(message));
}

} // namespace

// Defined here so that the header needs no Poppler types.
struct PdfDocument::Private {
    std::unique_ptr<Poppler::Document> document;
};

PdfDocument::PdfDocument()
    : d(std::make_unique<Private>())
{
}

// Defaulted here and not in the header: destroying the unique_ptr needs the complete Private.
PdfDocument::PdfDocument(PdfDocument&&) noexcept = default;
PdfDocument& PdfDocument::operator=(PdfDocument&&) noexcept = default;
PdfDocument::~PdfDocument() = default;

std::unique_ptr<PdfDocument> PdfDocument::fromData(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return nullptr;
    // The message handler is global to Poppler, so it is set once for the process, before the
    // first document is loaded.
    static std::once_flag once;
    std::call_once(once, [] { Poppler::setDebugErrorFunction(logPopplerMessage, QVariant()); });
    std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(bytes);
    // A locked document did load but still needs a password, so it counts as one that cannot be
    // opened.
    if (!document || document->isLocked())
        return nullptr;
    // make_unique cannot reach the private constructor.
    std::unique_ptr<PdfDocument> result(new PdfDocument);
    result->d->document = std::move(document);
    return result;
}

int PdfDocument::pageCount() const { return d->document->numPages(); }

QSizeF PdfDocument::pageSize(int pageIndex) const
{
    if (pageIndex < 0 || pageIndex >= pageCount())
        return {};
    const std::unique_ptr<Poppler::Page> page = d->document->page(pageIndex);
    return page ? page->pageSizeF() : QSizeF();
}

QList<PdfLink> PdfDocument::linksOfPage(int pageIndex) const
{
    if (pageIndex < 0 || pageIndex >= pageCount())
        return {};
    const std::unique_ptr<Poppler::Page> page = d->document->page(pageIndex);
    if (!page)
        return {};
    const QSizeF size = page->pageSizeF();
    QList<PdfLink> result;
    for (const std::unique_ptr<Poppler::Link>& link : page->links()) {
        PdfLink entry;
        entry.pageIndex = pageIndex;
        // Poppler gives the area as fractions of the page.
        const QRectF area = link->linkArea().normalized();
        // On a page of 600 by 800 points, an area at (0.1, 0.5) sized 0.2 by 0.05 becomes (60,
        // 400) sized 120 by 40.
        entry.rectInPoints = QRectF(area.x() * size.width(), area.y() * size.height(), area.width() * size.width(),
            area.height() * size.height());
        switch (link->linkType()) {
        case Poppler::Link::Browse:
            entry.kind = PdfLink::Kind::Uri;
            // The downcast is valid because linkType has just named the class; the Goto case
            // relies on the same.
            entry.uri = static_cast<const Poppler::LinkBrowse*>(link.get())->url();
            break;
        case Poppler::Link::Goto: {
            const auto* jump = static_cast<const Poppler::LinkGoto*>(link.get());
            // A jump into another file is not a page of this document.
            if (jump->isExternal()) {
                entry.kind = PdfLink::Kind::Other;
                // Leaves the switch only: the link is still listed, with its area but without a
                // destination.
                break;
            }
            entry.kind = PdfLink::Kind::GoTo;
            const int pageNumber = jump->destination().pageNumber();
            // Poppler counts pages from 1, so page 3 becomes index 2, and 0 or less becomes -1 for
            // unknown.
            entry.destinationPage = pageNumber > 0 ? pageNumber - 1 : -1;
            break;
        }
        default:
            entry.kind = PdfLink::Kind::Other;
            break;
        }
        result.append(entry);
    }
    return result;
}

QList<PdfLink> PdfDocument::links() const
{
    QList<PdfLink> result;
    for (int pageIndex = 0; pageIndex < pageCount(); ++pageIndex)
        result.append(linksOfPage(pageIndex));
    return result;
}

QString PdfDocument::textInRect(int pageIndex, const QRectF& rectInPoints) const
{
    if (rectInPoints.isNull() || pageIndex < 0 || pageIndex >= pageCount())
        return {};
    const std::unique_ptr<Poppler::Page> page = d->document->page(pageIndex);
    if (!page)
        return {};
    // Normalized so that a rectangle given with negative width or height covers the same area.
    return page->text(rectInPoints.normalized());
}
