#pragma once

#include "model/ModelSettings.h"

#include <QString>

class KstvLinkInstance;
class KstvUrl;

/// The tags of the link views' filter pop-up; "any other" tag keeps everything.
enum class LinkFilterTag : int {
    All = 0,
    InternalOnly = 2,
    ImagesOnly = 3,
    ExternalOnly = 4,
    RedirectsOnly = 5,
    /// Added by the crawl controller when it offers to show the http links met on an https site.
    HttpLinks = 6,
    PdfOnly = 7,
    VideoOnly = 10,
    AudioOnly = 11,
};

/// What the search field, the filter pop-up and the bad-links-only box of the link views ask for.
/// The by-link view tests URL records (record form); the other three test link occurrences by
/// their target (occurrence form, see OccurrenceMatcher).
struct LinkFilter {
    QString searchText;
    int tag = int(LinkFilterTag::All);
    bool badOnly = false;
    /// How the records answer the search and the bad rule: the view's display preferences.
    ModelSettings display;

    /// Nothing narrows the rows: every row passes without a test.
    bool isEmpty() const { return searchText.isEmpty() && tag == int(LinkFilterTag::All) && !badOnly; }

    /// The record passes the search (link URL, redirect target or stored status, ignoring case) and
    /// the tag's condition. Bad-only is the caller's, because the by-link view reads the record's
    /// stored bad flag.
    bool recordPasses(const KstvUrl& record) const;

    /// The search test of the record form alone.
    bool recordMatchesSearch(const KstvUrl& record) const;

    /// Whether the record meets the condition of `tag`.
    static bool tagConditionHolds(int tag, const KstvUrl& record);

    /// The bad rule applied to the record's current shown status (not its stored flag).
    static bool isBad(const KstvUrl& record, const ModelSettings& display);

    bool operator==(const LinkFilter&) const = default;
};
