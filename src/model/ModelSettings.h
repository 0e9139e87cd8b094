#pragma once

#include <cstdint>

/// The display preferences the URL model reads (how a status, its colour and the page a link is
/// on are shown), as typed values. The model never reads the user defaults itself: the
/// application keeps these in step with them (`ModelSettingsBinding` of the sites library). They
/// are read at each call, so a change takes effect at once, and may be read on any thread.
namespace ModelSettings {

struct Values {
    /// A record that was redirected shows its final status.
    bool dontReportRedirects = false;
    /// A blacklisted record is coloured as a warning.
    bool flagBlacklisted = false;
    /// A link found on one page shows that page's title instead of its URL.
    bool displayPageTitle = false;
    /// Host names are mapped to their compatibility-precomposed form before IDNA encoding.
    bool compatibilityMapping = false;
};

Values current();
void setCurrent(const Values& values);

}
