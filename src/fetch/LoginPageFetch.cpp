/*
 * Fetches a page through HtmlPageFetch and hands its body and URL to the form parser, on the
 * calling thread or on a pool thread.
 */
#include "fetch/LoginPageFetch.h"

#include "fetch/HtmlPageFetch.h"
#include "parse/KstvFormFieldParser.h"
#include "platform/Log.h"

#include <QtConcurrent/QtConcurrentRun>

std::unique_ptr<KstvFormFieldParser> LoginPageFetch::fetch(const QString& url, const QString& userAgent)
{
    const Result<FetchedPage> page = HtmlPageFetch::fetch(url, userAgent);
    if (!page) {
        if (Log::enabled(1))
            Log::line(1, QStringLiteral("login page not read: %1").arg(page.error().message));
        return nullptr;
    }
    // The form parser goes by the page's own charset declaration alone.
    return KstvFormFieldParser::initWithData(page.value().body, page.value().url);
}

QFuture<std::shared_ptr<KstvFormFieldParser>> LoginPageFetch::inBackground(const QString& url, const QString& userAgent)
{
    // The strings are captured by value because the caller's own may be gone before the pool
    // thread runs.
    return QtConcurrent::run(
        [url, userAgent]() -> std::shared_ptr<KstvFormFieldParser> { return fetch(url, userAgent); });
}
