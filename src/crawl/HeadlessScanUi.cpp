/*
 * Stands in for a person during a scan: questions get a fixed answer at once and messages become
 * log lines at level 0. No state is kept, so an answer never depends on earlier calls.
 */
#include "crawl/HeadlessScanUi.h"

#include "platform/Log.h"

void HeadlessScanUi::beep() { }

ScanUi::AmbiguousStartAnswer HeadlessScanUi::askAmbiguousStartingUrl(const QString& lastComponent)
{
    Log::line(0, QStringLiteral("ambiguous starting url '%1': treated as a page for this scan").arg(lastComponent));
    return AmbiguousStartAnswer::PageForThisScan;
}

ScanUi::LowDiscSpaceAnswer HeadlessScanUi::askLowDiscSpace()
{
    Log::line(0, QStringLiteral("low disc space: stopping the scan and keeping its results"));
    return LowDiscSpaceAnswer::Pause;
}

void HeadlessScanUi::showUnsupportedUrl(const QString& text)
{
    Log::line(0, QStringLiteral("Unsupported url: %1").arg(text));
}

void HeadlessScanUi::showErrorOpeningFile(const QString& description)
{
    Log::line(0, QStringLiteral("Error opening file - %1").arg(description));
}

void HeadlessScanUi::showMemoryAlert() { Log::line(0, QStringLiteral("Failed to allocate memory")); }

bool HeadlessScanUi::warnAboutFewResults(const QString& informative)
{
    Log::line(0, QStringLiteral("Possible problem with starting URL: %1").arg(informative));
    // False keeps HubScanFinishHost::warnAboutFewResults from going on to showDiagnostic, which
    // does nothing in this class.
    return false;
}
