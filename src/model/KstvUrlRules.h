#pragma once

#include "platform/Percent.h"

#include <QString>

#include <optional>

/// What a URL record's own operations need to know of the scan it belongs to, handed in at the
/// call. The defaults are those of a record that belongs to no scan: no slash cut, no last-resort
/// percent-encoding.
struct KstvUrlRules {
    /// One trailing "/" of link URLs and redirect targets is cut.
    bool ignoreSlash = false;
    /// The characters left unescaped when a link text is percent-encoded as a last resort; none
    /// skips those attempts.
    std::optional<Percent::CharacterSet> pathAllowed;
    /// The scan started from an XML sitemap.
    bool startedFromXml = false;
    /// Host names are mapped to their compatibility-precomposed form before IDNA encoding.
    bool compatibilityMapping = false;
};
