#pragma once

#include <QUrl>

#include <functional>

/// Opens web pages and files in the desktop's own applications (the browser for web pages and
/// HTML files). Tests put an opener of their own in place, so no browser ever starts from a test.
class Workspace {
public:
    using Opener = std::function<bool(const QUrl&)>;

    /// Answers whether the desktop took the address.
    static bool openUrl(const QUrl& url);
    /// Replaces the opener for the whole process (null: the desktop's again); answers the one it
    /// replaced. Main thread only.
    static Opener setOpener(Opener opener);
};
