/*
 * Streams the sitemap's page list into a comma-separated table, first the column titles and then
 * the visible pages. The page list is asked for first, which may build it, so an empty sitemap
 * ends the export before a file is opened. A return before the final commit leaves the destination
 * as it was.
 */
#include "sitemap/CsvSitemapWriter.h"

#include "sitemap/SitemapCollection.h"
#include "sitemap/SitemapTextFile.h"

#include "model/KstvUrl.h"
#include "platform/Log.h"

namespace {

// RFC 4180 section 2, rule 7: a double quote inside a quoted field is written twice.
void appendField(SitemapTextFile& file, const QString& value)
{
    file.append(u'"');
    qsizetype runStart = 0;
    // Copies up to and including the quote found, then adds a second one: a"b goes out as "a""b".
    for (qsizetype quote = value.indexOf(u'"'); quote >= 0; quote = value.indexOf(u'"', quote + 1)) {
        file.append(QStringView(value).mid(runStart, quote + 1 - runStart));
        file.append(u'"');
        runStart = quote + 1;
    }
    file.append(QStringView(value).mid(runStart));
    file.append(u'"');
}

} // namespace

Result<void> CsvSitemapWriter::write(
    SitemapCollection& sitemap, const QList<Column>& columns, Priorities priorities, const QString& path)
{
    const QList<KstvUrl*>& pages = sitemap.getSitemapCollection();
    if (pages.isEmpty()) {
        Log::line(1, QStringLiteral("exportSitemapAsCSV: returning, no rows"));
        return Error { ErrorKind::InvalidInput, QStringLiteral("The sitemap has no pages") };
    }
    SitemapTextFile file(path, QStringLiteral("CSV sitemap"));
    if (Result<void> opened = file.open(); !opened)
        return opened;

    const auto endField = [&](qsizetype column) { file.append(column + 1 < columns.size() ? u',' : u'\n'); };
    for (qsizetype column = 0; column < columns.size(); ++column) {
        appendField(file, columns[column].title);
        endField(column);
    }
    for (const KstvUrl* page : pages) {
        if (!page->getVisible())
            continue;
        for (qsizetype column = 0; column < columns.size(); ++column) {
            const QString& identifier = columns[column].identifier;
            // Priority comes from the collection because a site rule can override the depth
            // default. When hidden it is still written as an empty field, which keeps later
            // columns under their titles.
            if (identifier == QLatin1String("priority"))
                appendField(file, priorities == Priorities::Shown ? sitemap.priorityOf(*page) : QString());
            else
                appendField(file, page->getFieldByName(identifier, sitemap.modelSettings()));
            endField(column);
        }
    }
    return file.commit();
}
