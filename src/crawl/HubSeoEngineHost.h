/*
 * Narrows the crawl controller to the few questions its SEO engine asks.
 */
#pragma once

#include "seo/SeoEngineHost.h"

class ZozoRidazavHub;

/// The crawl controller as its SEO engine sees it.
class HubSeoEngineHost final : public SeoEngineHost {
public:
    explicit HubSeoEngineHost(ZozoRidazavHub& hub)
        : m_hub(hub)
    {
    }

    FinishAction getActionWhenFinished() const override;
    bool getCountKeywordsForCurrentSite() const override;
    bool imagesChecked() const override;
    void updateInfoPagesChecked(const QString& text) override;

private:
    // Not owned; the hub has to outlive this host.
    ZozoRidazavHub& m_hub;
};
