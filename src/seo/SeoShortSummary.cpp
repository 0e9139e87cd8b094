/*
 * Turns the SEO counters into display data. One ordered list of rows is built first, and both the
 * text and the CSV are written from such a list, while the two radar functions take their
 * percentages straight from the counters. Rows with a count of 0 stay in the list; the writers
 * leave them out.
 */
#include "seo/SeoShortSummary.h"

#include "lists/CsvWriter.h"
#include "platform/Localiser.h"

namespace {

SeoShortSummary::Row counted(std::int32_t count, const char* label)
{
    return { SeoShortSummary::Row::Kind::Count, count, localised(QLatin1String(label)) };
}

// The 0 is only a filler: both writers look at the kind before they use the count.
SeoShortSummary::Row notChecked(const char* label)
{
    return { SeoShortSummary::Row::Kind::NotChecked, 0, localised(QLatin1String(label)) };
}

float share(std::int32_t count, std::int64_t total)
{
    // An empty collection is 0 %, never 0 / 0.
    if (total <= 0)
        return 0.0f;
    // 3 of 40 pages give 7.5.
    return float(count) / float(total) * 100.0f;
}

}

QList<SeoShortSummary::Row> SeoShortSummary::rows(const SeoCounters& counters, const Options& options)
{
    QList<Row> rows;
    rows.reserve(14);
    rows.append(counted(counters.notitle, "pages without title"));
    rows.append(counted(counters.nodesc, "pages without description"));
    rows.append(counted(counters.titlelength, "pages with long title"));
    rows.append(counted(counters.metadesclength, "pages with long or short description"));
    rows.append(options.keywordsChecked ? counted(counters.keywordstuffed, "pages with high keyword density")
                                        : notChecked("keyword density not checked"));
    rows.append(counted(counters.thincontent, "pages with thin content"));
    // Built by hand because the label contains the threshold. The three-argument arg() fills its
    // places in one pass, so a percent sign in a translated text is not taken for a place marker.
    rows.append({ Row::Kind::Count, counters.toomanylinks,
        QStringLiteral("%1 %2 %3")
            .arg(localised(QStringLiteral("pages with more than")), QString::number(options.tooManyLinks),
                localised(QStringLiteral("links"))) });
    rows.append(counted(counters.possduplicates, "pages with possible duplicates"));
    rows.append(counted(counters.duplicatetitle, "pages with duplicate titles"));
    rows.append(counted(counters.duplicatedesc, "pages with duplicate descriptions"));
    rows.append(counted(counters.mixedContent, "pages with mixed content"));
    rows.append(
        options.imagesChecked ? counted(counters.noalt, "images with no alt text") : notChecked("images not checked"));
    rows.append(counted(counters.pagesExcludedNoIndex, "pages with robots noindex"));
    rows.append(counted(counters.redirectchain, "pages with redirect chain"));
    return rows;
}

QString SeoShortSummary::text(const QList<Row>& rows)
{
    QString text;
    for (const Row& row : rows) {
        // Tested before the count, since the filler 0 would otherwise drop the line.
        if (row.kind == Row::Kind::NotChecked)
            text += row.label + u'\n';
        else if (row.count > 0)
            text += QStringLiteral("%1 %2\n").arg(QString::number(row.count), row.label);
    }
    return text;
}

QString SeoShortSummary::csv(const QList<Row>& rows)
{
    QString csv = QStringLiteral("count,test\n");
    for (const Row& row : rows) {
        if (row.kind == Row::Kind::Count && row.count > 0)
            CsvWriter::appendRecord(csv, { QString::number(row.count), row.label }, CsvWriter::Quoting::WhenNeeded);
    }
    return csv;
}

// The position of a value is its meaning, and the order is not that of the summary chart:
// description length comes before title length here.
QList<float> SeoShortSummary::liveRadarValues(const SeoCounters& counters, std::int64_t pages)
{
    return { share(counters.notitle, pages), share(counters.nodesc, pages), share(counters.metadesclength, pages),
        share(counters.titlelength, pages), share(counters.thincontent, pages), share(counters.toomanylinks, pages) };
}

QList<float> SeoShortSummary::summaryRadarValues(
    const SeoCounters& counters, std::int64_t pages, std::int64_t images, const Options& options)
{
    if (pages <= 0)
        return { 100.0f };
    QList<float> values { share(counters.notitle, pages), share(counters.nodesc, pages),
        share(counters.titlelength, pages), share(counters.metadesclength, pages) };
    // Leaving a value out moves the later ones up: without keywords, thin content is at index 4
    // instead of 5. The list has 9 to 11 values, so sector labels must follow the same two
    // options.
    if (options.keywordsChecked)
        values.append(share(counters.keywordstuffed, pages));
    values.append({ share(counters.thincontent, pages), share(counters.toomanylinks, pages),
        share(counters.possduplicates, pages), share(counters.duplicatetitle, pages),
        share(counters.duplicatedesc, pages) });
    // Divided by the number of images, not pages: 5 of 20 images give 25 however many pages there
    // are.
    if (options.imagesChecked)
        values.append(share(counters.noalt, images));
    return values;
}
