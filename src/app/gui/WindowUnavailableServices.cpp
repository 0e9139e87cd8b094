/*
 * Answers the window's report and upload requests by logging each one and showing an alert that
 * says nothing was done. The three service methods take the same path: a log line first, then
 * tell, which builds an alert with a single OK button and passes it to the callback given at
 * construction. Nothing is stored between calls, so they may come in any order.
 */
#include "app/gui/WindowUnavailableServices.h"

#include "platform/Localiser.h"
#include "platform/Log.h"
#include "sites/KstvSiteManagerUi.h"

WindowUnavailableServices::WindowUnavailableServices(std::function<int(const KstvAlert&)> runAlert)
    : m_runAlert(std::move(runAlert))
{
}

void WindowUnavailableServices::saveSummaryReport(int formatTag)
{
    Log::line(1, QStringLiteral("summary report (format %1) asked for: report writing is not available").arg(formatTag));
    tell(localised(QStringLiteral("No report was written")),
        localised(QStringLiteral("Writing reports is not available in this version of Tarvelin yet.")));
}

void WindowUnavailableServices::saveFullReport(int formatTag)
{
    Log::line(1, QStringLiteral("full report (format %1) asked for: report writing is not available").arg(formatTag));
    tell(localised(QStringLiteral("No report was written")),
        localised(QStringLiteral("Writing reports is not available in this version of Tarvelin yet.")));
}

void WindowUnavailableServices::transferFiles()
{
    Log::line(1, QStringLiteral("sitemap upload asked for: uploading is not available"));
    tell(localised(QStringLiteral("The sitemap was not uploaded")),
        localised(QStringLiteral("The server details are saved with the site, but uploading sitemaps is not "
                                 "available in this version of Tarvelin yet.")));
}

void WindowUnavailableServices::tell(const QString& message, const QString& informative)
{
    // Without a callback the request leaves just its log line; calling an empty std::function
    // would throw.
    if (!m_runAlert)
        return;
    KstvAlert alert;
    alert.message = message;
    alert.informativeText = informative;
    alert.buttons = QStringList { localised(QStringLiteral("OK")) };
    m_runAlert(alert);
}
