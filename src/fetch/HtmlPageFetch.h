#pragma once

#include "platform/Result.h"
#include "platform/TextCodec.h"

#include <QByteArray>
#include <QString>

#include <atomic>

/// A page fetched for a parser to read, with what the parser needs to know of it.
struct FetchedPage {
    QByteArray body;
    /// The URL asked for, in wire form (the form the parsers resolve the page's links against).
    QString url;
    /// The charset of the response's Content-Type; UTF-8 when it names none (and for a file).
    TextEncoding encoding = TextEncodings::Utf8;
};

/// Fetches one page to be read as HTML outside a scan (keyword analysis, spelling recounts and
/// reviews, a site's login page): GET through the blocking fetch with a 60 s limit, redirects
/// followed, cookies to and from the shared store. Blocks the calling thread: call it on a worker.
class HtmlPageFetch {
public:
    /// The page, or an error with a message for the user: a badly formed URL, a media or document
    /// file that is never fetched as a page, a network failure, an empty body, or a response that
    /// is not HTML by its Content-Type (a "file:" URL has none and is taken as it stands).
    /// `cancel` (may be null; must outlive the call) ends the fetch early with ErrorKind::Cancelled.
    static Result<FetchedPage> fetch(
        const QString& url, const QString& userAgent, const std::atomic<bool>* cancel = nullptr);

    /// Whether a URL's path ends in a media or document extension that is never downloaded as a
    /// page (".pdf", ".zip", ".mp4"...).
    static bool hasUnfetchedExtension(const QString& url);
};
