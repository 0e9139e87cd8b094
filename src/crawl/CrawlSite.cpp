#include "crawl/CrawlSite.h"

#include "sites/KstvSettingsForm.h"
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

LiveScanSettings CrawlSite::liveSettings() const
{
    const KstvSettingsForm& current = form();
    if (&current != m_liveForm || current.revision() != m_liveRevision) {
        m_live = ScanSettingsReader::readLive(current);
        m_liveForm = &current;
        m_liveRevision = current.revision();
    }
    return m_live;
}

void CrawlSite::setStartIsPage()
{
    ScanSettingsReader::setStartIsPage(form());
    synchronise();
}
