#pragma once

#include <QByteArray>
#include <QUrl>

/// What a render hands over, once per render.
struct RenderResult {
    /// The URL the render was asked for.
    QUrl requestedUrl;
    /// The main frame's URL when the document was taken (after redirects).
    QUrl finalUrl;
    /// The document element's outer HTML as UTF-8; empty when there was no document to take.
    QByteArray html;
    /// The page never settled within the time-out: `html` is the document as it stood then.
    bool timedOut = false;
};
