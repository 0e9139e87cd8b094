#include "crawl/CrawlSite.h"

#include "sites/ScanSettingsReader.h"

ScanSettings CrawlSite::currentSettings(const Defaults& defaults) const
{
    return ScanSettingsReader::read(form(), defaults, { imagesOn(), countKeywords() });
}

ScanSettings CrawlSite::settingsForNewScan(const Defaults& defaults)
{
    ScanSettingsReader::settleFormForScan(form(), defaults);
    return currentSettings(defaults);
}

LiveScanSettings CrawlSite::liveSettings() const { return ScanSettingsReader::readLive(form()); }

void CrawlSite::setStartIsPage()
{
    ScanSettingsReader::setStartIsPage(form());
    synchronise();
}
