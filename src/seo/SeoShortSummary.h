#pragma once

#include "seo/SeoCounters.h"

#include <QList>
#include <QString>

#include <cstdint>

/// The SEO short summary, its CSV twin and the radar charts' values, all from the counters, so
/// the text, the CSV and the charts cannot disagree.
class SeoShortSummary {
public:
    /// Which checks were made, and the link threshold the count used.
    struct Options {
        bool keywordsChecked = false;
        bool imagesChecked = false;
        int tooManyLinks = 100;
    };

    /// One line of the summary.
    struct Row {
        enum class Kind {
            /// "count label", written when the count is above 0.
            Count,
            /// A check that was not made: the label alone in the text, nothing in the CSV.
            NotChecked,
        };
        Kind kind = Kind::Count;
        std::int32_t count = 0;
        /// Localised.
        QString label;
    };

    /// The fourteen lines in their fixed order.
    static QList<Row> rows(const SeoCounters& counters, const Options& options);
    /// One line per row written: "%i %@\n", or "%@\n" for a check not made.
    static QString text(const QList<Row>& rows);
    /// "count,test\n", then "%i,%@\n" per counted row above 0; the label quoted only when it
    /// holds a CSV separator (RFC 4180).
    static QString csv(const QList<Row>& rows);

    /// The live chart of the scanning pane: no title, no description, description length, title
    /// length, thin content and too many links, each as a share of the pages in percent (0 for no
    /// pages).
    static QList<float> liveRadarValues(const SeoCounters& counters, std::int64_t pages);
    /// The summary chart of the SEO view: every counted problem as a share of the pages (the
    /// keyword line only when keywords were checked), then, when images were checked, the images
    /// without alt text as a share of the image list. With no pages, the single value 100 (too
    /// few values to draw).
    static QList<float> summaryRadarValues(
        const SeoCounters& counters, std::int64_t pages, std::int64_t images, const Options& options);
};
