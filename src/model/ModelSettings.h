#pragma once

#include <cstdint>

class Defaults;

/// What the URL model is told by its caller about how to answer (how a status, its colour and
/// the page a link is on are shown, how host names are encoded), as typed values. The crawl
/// passes its scan's snapshot; the views pass their display preferences. The model keeps none.
struct ModelSettings {
    /// A record that was redirected shows its final status.
    bool dontReportRedirects = false;
    /// A blacklisted record is coloured as a warning.
    bool flagBlacklisted = false;
    /// A link found on one page shows that page's title instead of its URL.
    bool displayPageTitle = false;
    /// Host names are mapped to their compatibility-precomposed form before IDNA encoding.
    bool compatibilityMapping = false;

    bool operator==(const ModelSettings&) const = default;

    /// The display preferences as a defaults instance holds them now. A view reads them again
    /// when a key changes, so a preference takes effect on its next paint.
    static ModelSettings fromDefaults(const Defaults& defaults);
};
