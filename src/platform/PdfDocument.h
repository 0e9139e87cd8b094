#pragma once

#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <memory>

/// One link annotation of a PDF page.
struct PdfLink {
    enum class Kind {
        /// A web address or other URI (`uri`).
        Uri,
        /// A jump to a page of the same document (`destinationPage`, 0-based).
        GoTo,
        /// Anything else (launch, JavaScript, named actions...).
        Other,
    };
    Kind kind = Kind::Other;
    /// 0-based page the annotation is on.
    int pageIndex = 0;
    /// Active area in points, origin at the page's top left.
    QRectF rectInPoints;
    QString uri;
    /// -1 when unknown.
    int destinationPage = -1;
};

/// A PDF document opened from bytes, read-only: pages, link annotations and text in a rectangle.
/// Not thread-safe; use one per thread.
class PdfDocument {
public:
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;
    PdfDocument(PdfDocument&&) noexcept;
    PdfDocument& operator=(PdfDocument&&) noexcept;
    ~PdfDocument();

    /// None when the bytes are not a PDF that can be opened (damaged or encrypted).
    static std::unique_ptr<PdfDocument> fromData(const QByteArray& bytes);

    int pageCount() const;
    /// Page size in points; empty for a page index out of range.
    QSizeF pageSize(int pageIndex) const;
    /// Link annotations of every page: pages in order, each page's annotations in order.
    QList<PdfLink> links() const;
    /// Link annotations of one page, in order.
    QList<PdfLink> linksOfPage(int pageIndex) const;
    /// The text inside the rectangle (points, origin top left); empty when none or the page does
    /// not exist. A null rectangle gives nothing rather than the whole page.
    QString textInRect(int pageIndex, const QRectF& rectInPoints) const;

private:
    PdfDocument();
    struct Private;
    std::unique_ptr<Private> d;
};
