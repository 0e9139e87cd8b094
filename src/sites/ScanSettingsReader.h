#pragma once

#include "model/ModelSettings.h"
#include "sites/ScanSettings.h"

class Defaults;
class KstvSettingsForm;

/// The one place that turns a site's form, the window's scan controls and the user defaults into
/// the typed settings of a scan. Nothing else of a scan knows a control's or a key's name.
class ScanSettingsReader {
public:
    /// What the site manager knows of the current site outside its form.
    struct SiteFacts {
        bool countKeywords = false;
    };

    /// Adds the window's controls a scan reads that a site's own form does not hold.
    static void addWindowControls(KstvSettingsForm& form);
    /// The form changes a scan start makes and the person sees: images on when sitemaps take
    /// images, and a links limit brought into its range. Answers whether the form changed.
    static bool settleFormForScan(KstvSettingsForm& form, const Defaults& defaults);
    /// The person answered that the starting URL is a page: the site keeps that answer.
    static void setStartIsPage(KstvSettingsForm& form);

    /// Everything a scan reads, as the form and the defaults hold it now.
    static ScanSettings read(const KstvSettingsForm& form, const Defaults& defaults, const SiteFacts& site);
    /// The part of the settings a running scan follows as it changes.
    static LiveScanSettings readLive(const KstvSettingsForm& form);
    /// The page parser's settings that come from the defaults (the per-site switches off).
    static KstvParser::Settings parserSettings(const Defaults& defaults);
};
