/*
 * Turns the sitemap's page list into an HTML page of links. The list is copied and put into the
 * layout's order in memory, then streamed through SitemapTextFile with URLs and titles escaped on
 * the way. An empty list or a failed open returns before anything is written, and the destination
 * is replaced at the commit.
 */
#include "sitemap/HtmlSitemapWriter.h"

#include "sitemap/SitemapCollection.h"
#include "sitemap/SitemapTextFile.h"

#include "model/KstvUrl.h"

#include <algorithm>
#include <numeric>

namespace {

const QString pageHead
    = QStringLiteral("<html><head><title>Data Export from Tarvelin</title><meta "
                     "http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\" /></head><body>");
const QString pageTail = QStringLiteral("</body></html>");

// HTML syntax (https://html.spec.whatwg.org/multipage/syntax.html): in text "<" may open a tag
// and "&" a character reference, and in a double-quoted attribute value '"' ends the value. ">"
// is escaped as well so no title reads as markup anywhere.
const char16_t* characterReference(char16_t c)
{
    switch (c) {
    case u'&':
        return u"&amp;";
    case u'<':
        return u"&lt;";
    case u'>':
        return u"&gt;";
    case u'"':
        return u"&quot;";
    default:
        // Null tells appendEscaped to leave the character in the current run.
        return nullptr;
    }
}

void appendEscaped(SitemapTextFile& file, const QString& text)
{
    // Escaping happens in one pass over the source, so the ampersand of an inserted reference is
    // not escaped again. For "A & B" the run "A " is copied at index 2, the reference follows, and
    // the run restarts at 3 with " B".
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t* reference = characterReference(text[i].unicode());
        if (!reference)
            continue;
        file.append(QStringView(text).mid(runStart, i - runStart));
        file.append(QStringView(reference));
        runStart = i + 1;
    }
    file.append(QStringView(text).mid(runStart));
}

void appendLink(SitemapTextFile& file, const KstvUrl& page)
{
    file.append(u"<a href = \"");
    appendEscaped(file, page.getActualLinkUrl());
    file.append(u"\">");
    appendEscaped(file, page.getLinkPageTitle());
    file.append(u"</a><br />\n");
}

} // namespace

HtmlSitemapWriter::Layout HtmlSitemapWriter::layoutFor(int htmlExportOptions)
{
    return htmlExportOptions == 1 ? Layout::Hierarchical : Layout::Flat;
}

Result<void> HtmlSitemapWriter::write(SitemapCollection& sitemap, Layout layout, const QString& path)
{
    const QList<KstvUrl*>& list = sitemap.getSitemapCollection();
    // Sorting works on a copy of the pointers: the collection's own list is cached and shared with
    // the table, whose order must not change here.
    QList<const KstvUrl*> pages(list.cbegin(), list.cend());
    if (pages.isEmpty())
        return Error { ErrorKind::InvalidInput, QStringLiteral("The sitemap has no pages") };

    // Both orders keep the table's order among equals, so a stable sort is the whole algorithm;
    // every page is written exactly once whatever its distance.
    if (layout == Layout::Flat) {
        std::stable_sort(pages.begin(), pages.end(), [](const KstvUrl* left, const KstvUrl* right) {
            return left->getDistanceFromHome() < right->getDistanceFromHome();
        });
    } else {
        // The URLs are read once up front because the comparison runs many times per page.
        QList<QString> urls;
        urls.reserve(pages.size());
        for (const KstvUrl* page : pages)
            urls.append(page->getActualLinkUrl());
        // Positions are sorted instead of pages, so that urls and pages stay aligned while
        // comparing. URLs b, A, c give the order 1, 0, 2.
        QList<qsizetype> order(pages.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&](qsizetype left, qsizetype right) {
            return QString::compare(urls[left], urls[right], Qt::CaseInsensitive) < 0;
        });
        QList<const KstvUrl*> sorted;
        sorted.reserve(pages.size());
        for (const qsizetype index : order)
            sorted.append(pages[index]);
        // Replaced after the loop, since the positions in order refer to the unsorted list.
        pages = std::move(sorted);
    }

    SitemapTextFile file(path, QStringLiteral("HTML sitemap"));
    if (Result<void> opened = file.open(); !opened)
        return opened;
    file.append(pageHead);
    for (const KstvUrl* page : pages) {
        if (layout == Layout::Hierarchical) {
            // Browsers collapse ordinary spaces, hence the non-breaking ones. Depth 2 gives eight
            // of them and a bullet; depth 0 gives a bare link.
            const int depth = page->getDirectoryDepth();
            for (int level = 0; level < depth; ++level)
                file.append(u"&nbsp;&nbsp;&nbsp;&nbsp;");
            if (depth > 0)
                file.append(u"&bull;&nbsp;");
        }
        appendLink(file, *page);
    }
    file.append(pageTail);
    return file.commit();
}
