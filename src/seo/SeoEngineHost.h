#pragma once

#include "model/FinishAction.h"

#include <QString>

/// What the SEO engine asks of the crawl controller it serves.
class SeoEngineHost {
public:
    virtual ~SeoEngineHost() = default;

    /// What the scan is for (a page search counts pages found).
    virtual FinishAction getActionWhenFinished() const = 0;
    /// Whether keyword density is checked for the current site.
    virtual bool getCountKeywordsForCurrentSite() const = 0;
    /// Whether the scan checked images.
    virtual bool imagesChecked() const = 0;
    /// Shows the scanning pane's pages-checked text.
    virtual void updateInfoPagesChecked(const QString& text) = 0;
};
