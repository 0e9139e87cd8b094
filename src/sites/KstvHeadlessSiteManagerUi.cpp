/*
 * Stands in for the window: each logged request gets its default answer, a cancellation or no
 * effect, so callers run on without blocking.
 */
#include "sites/KstvHeadlessSiteManagerUi.h"

#include "platform/Log.h"

void KstvHeadlessSiteManagerUi::beep() { Log::line(1, QStringLiteral("beep (no window)")); }

int KstvHeadlessSiteManagerUi::runAlert(const KstvAlert& alert)
{
    // The answer is an index into the buttons; an index outside them still comes back and only
    // logs an empty title.
    const int answer = alert.defaultButton;
    Log::line(1,
        QStringLiteral("alert \"%1\" answered \"%2\" without a window")
            .arg(alert.message, alert.buttons.value(answer)));
    return answer;
}

QString KstvHeadlessSiteManagerUi::chooseSavePath(const QString& title, const QString&)
{
    Log::line(1, QStringLiteral("save panel \"%1\" cancelled without a window").arg(title));
    // An empty path is how the cancelled panel is reported.
    return {};
}

void KstvHeadlessSiteManagerUi::showChooser(KstvChooser chooser)
{
    Log::line(1, QStringLiteral("file chooser %1 not shown without a window").arg(int(chooser)));
}

void KstvHeadlessSiteManagerUi::beginOrphanSheet()
{
    Log::line(1, QStringLiteral("orphan-check sheet not shown without a window"));
}

void KstvHeadlessSiteManagerUi::beginPageSearchSheet()
{
    Log::line(1, QStringLiteral("page-search sheet not shown without a window"));
}
