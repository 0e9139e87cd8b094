#include "crawl/CrawlSite.h"

#include "sites/KstvSettingsForm.h"
#include "sites/ScanSettingsReader.h"

ScanSettings CrawlSite::currentSettings(const Defaults& defaults) const
{
    return ScanSettingsReader::read(form(), defaults, { countKeywords() });
}

ScanSettings CrawlSite::settingsForNewScan(const Defaults& defaults)
{
    if (ScanSettingsReader::settleFormForScan(form(), defaults))
        synchronise();
    return currentSettings(defaults);
}

void CrawlSite::followLiveSettingsOf(const QString& siteId, const LiveScanSettings& started)
{
    m_liveSiteId = siteId;
    m_live = started;
    m_liveForm = nullptr;
}

LiveScanSettings CrawlSite::liveSettings() const
{
    const KstvSettingsForm& current = form();
    if (&current != m_liveForm || current.revision() != m_liveRevision) {
        // Showing another site changes the form, so its revision tells when to ask again. Before
        // a scan of a known site there is no other site to keep apart from.
        if (m_liveSiteId.isEmpty() || siteId() == m_liveSiteId)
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
