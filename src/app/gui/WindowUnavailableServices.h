#pragma once

#include "views/window/controls/KstvReportWriter.h"
#include "views/window/controls/KstvSitemapUploader.h"

#include <QString>

#include <functional>

struct KstvAlert;

/// Stands in for the report writers and the sitemap upload until this version has them: the sheets
/// that lead to them work, and their last step says plainly that nothing was written or sent.
class WindowUnavailableServices final : public KstvReportWriter, public KstvSitemapUploader {
public:
    explicit WindowUnavailableServices(std::function<int(const KstvAlert&)> runAlert);

    void saveSummaryReport(int formatTag) override;
    void saveFullReport(int formatTag) override;
    void transferFiles() override;

private:
    void tell(const QString& message, const QString& informative);

    std::function<int(const KstvAlert&)> m_runAlert;
};
