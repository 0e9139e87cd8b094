/*
 * Turns address text into a page body with its wire-form URL and character encoding, or into an
 * error. The checks run cheapest first: the extension and the address before any request, then the
 * empty body, then the Content-Type. Nothing is kept between calls.
 */
#include "fetch/HtmlPageFetch.h"

#include "model/UrlStrings.h"
#include "parse/TextDecoder.h"
#include "platform/FetchSync.h"
#include "platform/Log.h"
#include "platform/Url.h"

#include <array>

Result<FetchedPage> HtmlPageFetch::fetch(
    const QString& urlText, const QString& userAgent, const std::atomic<bool>* cancel)
{
    if (hasUnfetchedExtension(urlText))
        return makeError(ErrorKind::Unsupported, QStringLiteral("“%1” is a file, not a page.").arg(urlText));

    std::optional<Url> url = Url::parse(urlText);
    // Text that does not parse as an absolute URL gets a second try through UrlStrings, and is
    // refused when that fails too.
    if (!url || !url->isAbsolute())
        url = UrlStrings::URLWithUnicodeString(urlText);
    if (!url || !url->isAbsolute()) {
        Log::line(1, QStringLiteral("url is badly formed"));
        return makeError(ErrorKind::InvalidInput, QStringLiteral("“%1” is not a valid web address.").arg(urlText));
    }

    FetchRequest request;
    request.url = url->absoluteString();
    request.timeoutSeconds = 60;
    request.userAgent = userAgent;
    request.handleCookies = HandleCookies::Yes;
    request.followRedirects = FollowRedirects::Yes;
    request.cancel = cancel;
    Result<FetchResponse> fetched = fetchSync(request);
    // The fetch's own error is passed on unchanged, so a caller can tell a cancel from a network
    // failure.
    if (!fetched)
        return fetched.error();
    FetchResponse& response = fetched.value();
    if (response.body.isEmpty())
        return makeError(ErrorKind::NotFound, QStringLiteral("“%1” answered with no content.").arg(request.url));

    // The encoding comes from the response's own declaration rather than from a second fetch
    // made only to learn it; the parser still prefers a byte-order mark of the page.
    FetchedPage page { std::move(response.body), request.url, TextEncodings::Utf8 };
    const bool isFile = url->scheme().compare(u"file", Qt::CaseInsensitive) == 0;
    // A file URL, or a response without headers, skips the type check and keeps UTF-8.
    if (!isFile && !response.headers.isEmpty()) {
        const QByteArray contentType = response.header("Content-Type");
        if (contentType.isEmpty()) {
            if (Log::enabled(1))
                Log::line(1, QStringLiteral("can't establish content type for %1").arg(urlText));
            return makeError(ErrorKind::Unsupported, QStringLiteral("“%1” did not say what it sent.").arg(request.url));
        }
        // This is a substring test, so "application/xhtml+xml" passes as well as "text/html;
        // charset=utf-8".
        if (!contentType.toLower().contains("html"))
            return makeError(ErrorKind::Unsupported,
                QStringLiteral("“%1” is not an HTML page (%2).").arg(request.url, QString::fromLatin1(contentType)));
        if (const TextEncoding declared = TextDecoder::encodingOfContentType(contentType);
            declared != TextEncodings::None)
            page.encoding = declared;
    }
    return page;
}

bool HtmlPageFetch::hasUnfetchedExtension(const QString& urlText)
{
    static constexpr std::array<const char*, 8> extensions = { "DOC", "MOV", "WAV", "MP3", "ZIP", "MPG", "MP4", "PDF" };
    QString path = urlText;
    if (const auto url = Url::parse(urlText))
        path = url->path();
    const qsizetype slash = path.lastIndexOf(u'/');
    const qsizetype dot = path.lastIndexOf(u'.');
    // A dot before the last slash belongs to a directory: in "/v1.2/page" the dot is at 3 and the
    // slash at 5, so there is no extension.
    if (dot < 0 || dot < slash)
        return false;
    // The table is in upper case, so "Report.pdf" is compared as "PDF"; new entries must be upper
    // case too.
    const QString extension = path.mid(dot + 1).toUpper();
    for (const char* candidate : extensions) {
        if (extension == QLatin1String(candidate))
            return true;
    }
    return false;
}
