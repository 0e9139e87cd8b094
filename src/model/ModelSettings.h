#pragma once

class Defaults;

/// The user defaults the URL model reads ("dontReportRedirects", "flagBlacklisted",
/// "displayPageTitle", "limitOccurrences", "occurrencesLimit", "verbosity"). They are read at each
/// call, so a change takes effect at once.
namespace ModelSettings {

/// The defaults in use: `Defaults::shared()` unless replaced.
Defaults& defaults();
/// Replaces the defaults the model reads (tests use a private instance); null restores the shared.
void setDefaults(Defaults* defaults);

}
