#pragma once

#include <QFuture>
#include <QString>

#include <memory>

class KstvFormFieldParser;

/// Fetches a site's login page and reads the fields its login POST must carry.
class LoginPageFetch {
public:
    /// The page's fields, or null when the page cannot be fetched or is not HTML (the reason is
    /// logged). Blocks the calling thread.
    static std::unique_ptr<KstvFormFieldParser> fetch(const QString& url, const QString& userAgent);
    /// `fetch` run on a pool thread.
    static QFuture<std::shared_ptr<KstvFormFieldParser>> inBackground(const QString& url, const QString& userAgent);
};
