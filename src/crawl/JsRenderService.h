#pragma once

#include "model/KstvUrlRendering.h"

#include <QByteArray>
#include <QString>

#include <functional>

/// Renders pages with scripts running, off screen, a few at a time (the browser engine's render
/// queue stands behind it). Main thread only; callbacks never run inside `render`.
class JsRenderService {
public:
    using Ticket = quint64;

    virtual ~JsRenderService() = default;

    /// Starts rendering what `request` asks for, giving up after `timeoutSeconds` with whatever
    /// the document holds then. `rendered` runs once with the document's HTML as UTF-8 (empty
    /// when there was none); `clientRedirect` runs for each script or meta redirect of the page.
    virtual Ticket render(const KstvRenderRequest& request, double timeoutSeconds,
        std::function<void(const QByteArray& html)> rendered, std::function<void(const QString& target)> clientRedirect)
        = 0;
    /// No callback of the ticket runs afterwards.
    virtual void cancel(Ticket ticket) = 0;
};
