/*
 * Sends an address to the opener kept in one function-local static when there is one, and to
 * `QDesktopServices` otherwise; `setOpener` swaps that static, so it redirects every later
 * `openUrl` call.
 */
#include "platform/Workspace.h"

#include "platform/Log.h"

#include <QDesktopServices>

namespace {

Workspace::Opener& opener()
{
    static Workspace::Opener current;
    return current;
}

}

bool Workspace::openUrl(const QUrl& url)
{
    if (!url.isValid())
        return false;
    if (opener())
        return opener()(url);
    const bool opened = QDesktopServices::openUrl(url);
    if (!opened)
        Log::line(1, QStringLiteral("the desktop could not open %1").arg(url.toString()));
    return opened;
}

Workspace::Opener Workspace::setOpener(Opener replacement)
{
    Opener previous = std::move(opener());
    opener() = std::move(replacement);
    return previous;
}
