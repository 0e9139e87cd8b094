// The response callback of a record's request: what the answer says about the URL.

#include "crawl/KstvUrlFetch.h"

#include "crawl/FetchReceiver.h"
#include "model/AsciiText.h"
#include "model/KstvRedirectHop.h"
#include "model/KstvUrl.h"
#include "model/KstvUrlRules.h"
#include "platform/Log.h"
#include "platform/Url.h"
#include "sites/ScanSettings.h"

namespace {

// Entries are matched exactly as spelled, all lower case or all upper case. A name ending in
// ".Jpg" has the extension "Jpg", which is not listed, so its address alone does not make it an
// image.
const QStringList imageExtensions = { QStringLiteral("png"), QStringLiteral("PNG"), QStringLiteral("jpg"),
    QStringLiteral("JPG"), QStringLiteral("jpeg"), QStringLiteral("JPEG"), QStringLiteral("gif"), QStringLiteral("GIF"),
    QStringLiteral("svg"), QStringLiteral("SVG") };

// Takes the extension without its dot. "3GP" passes because its lower-case form is listed and it
// equals its own upper-case form; "Mp4" fails because it differs from "MP4".
bool isVideoExtension(const QString& extension)
{
    static const QStringList lower = { QStringLiteral("3g2"), QStringLiteral("3gp2"), QStringLiteral("3gp"),
        QStringLiteral("3gpp"), QStringLiteral("asf"), QStringLiteral("avi"), QStringLiteral("divx"),
        QStringLiteral("f4v"), QStringLiteral("flv"), QStringLiteral("m2v"), QStringLiteral("m3u8"),
        QStringLiteral("mpeg"), QStringLiteral("mpg"), QStringLiteral("webm"), QStringLiteral("m4v"),
        QStringLiteral("mkv"), QStringLiteral("mov"), QStringLiteral("mp4"), QStringLiteral("ogv"),
        QStringLiteral("qvt"), QStringLiteral("ram"), QStringLiteral("rm"), QStringLiteral("vob"),
        QStringLiteral("wmv"), QStringLiteral("xap") };
    // Exactly the lower- or the upper-case spelling.
    return lower.contains(extension) || (lower.contains(extension.toLower()) && extension == extension.toUpper());
}

bool isAudioExtension(const QString& extension)
{
    static const QStringList lower = { QStringLiteral("mp3"), QStringLiteral("aac"), QStringLiteral("mid"),
        QStringLiteral("midi"), QStringLiteral("oga"), QStringLiteral("wav"), QStringLiteral("weba") };
    // Same spelling rule as for video: "MP3" passes, "Mp3" does not.
    return lower.contains(extension) || (lower.contains(extension.toLower()) && extension == extension.toUpper());
}

/// The path extension of a URL's path (query and fragment excluded).
QString urlPathExtension(const QString& url)
{
    const std::optional<Url> parsed = Url::parse(url);
    // A text that does not parse as a URL is searched whole, so a query or fragment in it then
    // counts as part of the path.
    QString path = parsed ? parsed->path() : url;
    const QString last = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = last.lastIndexOf(QLatin1Char('.'));
    // The position is -1 for a name without a dot and 0 for one such as ".profile"; both give no
    // extension. In "archive.tar.gz" the last dot is at 11, so the result is "gz".
    return dot <= 0 ? QString() : last.mid(dot + 1);
}

// Reads an optional sign and the digits after it and ignores the rest: "5.5" gives 5, "+12s" gives
// 12. A text without leading digits, or a number too large for an int, gives 0, which
// followRefreshHeader takes as no delay.
int leadingInteger(const QString& text)
{
    const QString trimmed = text.trimmed();
    qsizetype end = 0;
    if (end < trimmed.size() && (trimmed[end] == QLatin1Char('-') || trimmed[end] == QLatin1Char('+')))
        ++end;
    while (end < trimmed.size() && trimmed[end].isDigit())
        ++end;
    bool ok = false;
    const int value = trimmed.left(end).toInt(&ok);
    return ok ? value : 0;
}

/// The response as the diagnosis shows it, in the request's form. Cookies the server sets are
/// the visitor's session: their values are left out.
QString responseForDisplay(const UrlResponse& response)
{
    QStringList lines;
    for (const UrlResponse::Field& field : response.headerFields()) {
        const bool secret = field.first.compare(QLatin1String("Set-Cookie"), Qt::CaseInsensitive) == 0;
        // Both texts go in through one arg call. With two chained calls, a "%2" inside a header
        // name would be taken for the second placeholder.
        lines.append(QStringLiteral("    %1: %2").arg(field.first, secret ? QStringLiteral("(hidden)") : field.second));
    }
    // The reason phrase and the header lines are also filled in together, so percent signs in
    // header values, common in encoded addresses, are not read as placeholders.
    return QStringLiteral("Status: %1 %2\n\nHeader Fields:\n {\n%3\n}")
        .arg(response.statusCode())
        .arg(response.reasonPhrase(), lines.join(QLatin1Char('\n')));
}

} // namespace

// Answers true when the callback should go on with this answer, for instance when there is no
// Refresh header or no usable target in it. False means the request has ended here, with done or a
// delayed retry, and the caller must leave the record alone.
bool KstvUrlFetch::followRefreshHeader(const UrlResponse& response)
{
    if (!response.hasHeader(QStringLiteral("Refresh")))
        return true;
    const QString value = response.valueForHeader(QStringLiteral("Refresh"));
    // The part before the first semicolon is the delay, provided at least one character stands
    // before it: "5; URL=/next" gives 5, "URL=/next" gives 0.
    const int delay
        = value.indexOf(QLatin1Char(';'), 1) > 0 ? leadingInteger(value.left(value.indexOf(QLatin1Char(';')))) : 0;
    const qsizetype marker = value.indexOf(QLatin1String("URL="), 0, Qt::CaseInsensitive);
    if (marker < 0)
        return true;
    QString target = value.mid(marker + 4);
    const auto trimmable = [](QChar c) {
        return c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char(';') || c == QLatin1Char(' ');
    };
    // Quotes, semicolons and spaces are stripped from both ends, in any mix. From "5; URL='/next';
    // " the marker is at 3, the target starts as "'/next'; " and ends as "/next".
    while (!target.isEmpty() && trimmable(target.front()))
        target.remove(0, 1);
    while (!target.isEmpty() && trimmable(target.back()))
        target.chop(1);
    if (target.isEmpty())
        return true;
    const KstvUrlRules rules = recordRules();
    // A relative target is resolved against the address that gave this answer, so this has to
    // happen before the new hop is added to the record.
    const std::optional<Url> resolved
        = KstvUrl::makeNSURLFromStringRelativeToStrUrl(target, m_record.getActualLinkUrl(), rules);
    if (!resolved)
        return true;

    m_record.addRedirWithStatusReason(
        resolved->absoluteString(), QString::number(response.statusCode()), KstvRedirectHop::RefreshHeader, rules);
    m_record.setStatus(UrlStatus::headerRefresh(response.statusCode()));
    m_record.clearData();

    // The table is checked after this hop was added, so the check trips once it holds eleven
    // entries. This ends a page that keeps refreshing to itself, which would otherwise be
    // requested again after each delay.
    if (m_record.getRedirTable().size() > 10) {
        m_record.setStatus(UrlStatus::of(UrlStatus::Kind::RecurringRefresh));
        const QString line
            = QStringLiteral("%1 Recurring 'Refresh' type redirect, abandoning").arg(m_record.getActualLinkUrl());
        trace(line);
        Log::line(1, line);
        cancelConnection();
        done(false);
        return false;
    }
    // Only delays from 1 to 29 seconds lead to a new request from here. The fetch ends as a retry,
    // and performing it is left to the receiver.
    if (delay >= 1 && delay <= 29) {
        trace(QStringLiteral(
            "sending another request for %1 with delay of %2 seconds after response header Refresh redirection")
                  .arg(m_record.getActualLinkUrl())
                  .arg(delay));
        Log::line(1,
            QStringLiteral(
                "sending another request for %1 with a delay of %2 after response header Refresh redirection")
                .arg(m_record.getActualLinkUrl())
                .arg(delay));
        cancelConnection();
        retryAfter(delay);
        return false;
    }
    return true;
}

// Looks at getLinkUrl, while classifyContentType looks at getActualLinkUrl, so what was asked for
// and what answered are judged by separate addresses. The flag from an earlier answer counts too,
// which keeps an image an image when it is checked again and found broken.
bool KstvUrlFetch::askedForAsImage() const
{
    return m_record.getIsImage() || m_record.isLinkedAsImage()
        || imageExtensions.contains(urlPathExtension(m_record.getLinkUrl()));
}

void KstvUrlFetch::classifyAsImage()
{
    m_record.setIsHTML(false);
    m_record.setIsImage(true);
}

void KstvUrlFetch::classifyContent(const UrlResponse& response)
{
    // The error page a server sends in a missing image's place says nothing about what was asked
    // for: a broken image stays an image, in its pages' image lists and under the image filter.
    const bool brokenImage = response.statusCode() >= 400 && askedForAsImage();
    // brokenImage has to be worked out before this call, which clears the image flag on an html
    // answer. A "/logo.png" answered by 404 with "text/html" becomes HTML here and is turned back
    // into an image below.
    classifyContentType(response);
    if (brokenImage)
        classifyAsImage();
}

// The Content-Type header decides when there is one, whatever the extension says. Without it the
// extension decides, and without a known extension the declared length does.
void KstvUrlFetch::classifyContentType(const UrlResponse& response)
{
    const QString actual = m_record.getActualLinkUrl();
    // Read twice below; parsing the URL once is enough.
    const QString extension = urlPathExtension(actual);
    if (response.hasHeader(QStringLiteral("Content-Type"))) {
        const QString type = response.valueForHeader(QStringLiteral("Content-Type"));
        // A substring test, so parameters do not matter and XHTML counts as well: "text/html;
        // charset=utf-8" and "application/xhtml+xml" both match.
        if (type.contains(QLatin1String("html"))) {
            m_record.setIsHTML(true);
            m_record.setIsImage(false);
        } else {
            m_record.setIsHTML(false);
        }
        if (type.contains(QLatin1String("image/")))
            m_record.setIsImage(true);
        if (type.contains(QLatin1String("video/")))
            m_record.setIsVideo(true);
        if (type.contains(QLatin1String("audio/")))
            m_record.setIsAudio(true);
    } else if (imageExtensions.contains(extension)) {
        m_record.setIsHTML(false);
        m_record.setIsImage(true);
    } else if (isVideoExtension(extension)) {
        m_record.setIsHTML(false);
        m_record.setIsVideo(true);
    } else if (isAudioExtension(extension)) {
        m_record.setIsHTML(false);
        m_record.setIsAudio(true);
    } else if (!response.hasHeader(QStringLiteral("Content-Length"))) {
        // With no type, no known extension and no length, the answer is taken for a page, so that
        // its links are not lost.
        m_record.setIsHTML(true);
    } else {
        const QString declared = response.valueForHeader(QStringLiteral("Content-Length"));
        // The limit is 4 MiB, and a body of exactly 4194304 bytes still counts as a page. A length
        // that is not a number reads as 0 and so counts as small.
        const bool small = declared.trimmed().toLongLong() <= 4194304;
        m_record.setIsHTML(small);
        if (!small)
            Log::line(1, QStringLiteral("content length of %1 is said to be %2").arg(actual, declared));
    }
    // Comes last so that it overrides every branch above, including an html Content-Type.
    if (AsciiText::containsIgnoringCase(extension, QLatin1String("pdf")))
        m_record.setIsHTML(false);
}

// Puts the status on the record before any retry is decided, so the record shows this answer until
// the next one arrives. False means the connection was cancelled and a retry queued; the caller
// must then stop.
bool KstvUrlFetch::setStatusAndEarlyRetries(const UrlResponse& response)
{
    const int code = response.statusCode();
    if (code == 999 && m_record.getActualLinkUrl().contains(QLatin1String("linkedin"), Qt::CaseInsensitive))
        m_record.setStatus(UrlStatus::of(UrlStatus::Kind::LinkedInBlocking));
    else
        m_record.setStatus(UrlStatus::http(code, response.reasonPhrase()));

    // Returns before the HEAD rule below, so a rate-limited HEAD is not repeated at once.
    if (code == 429) {
        const QString header = response.valueForHeader(QStringLiteral("Retry-After")).trimmed();
        bool numeric = false;
        const int seconds = header.toInt(&numeric);
        // Only whole seconds from 1 to 119 are stored. "30" is kept; "0", "120" and the date form
        // of the header leave the record's value untouched.
        if (numeric && seconds >= 1 && seconds <= 119) {
            m_record.setRetryAfter(seconds);
            Log::line(0,
                QStringLiteral("%1 has returned 429. and asked us to retry after a delay of %2 seconds")
                    .arg(m_record.getActualLinkUrl())
                    .arg(seconds));
        }
        return true;
    }
    // The count is raised before the retry, so a second 403 on this record no longer enters this
    // branch and cannot loop here.
    if (code == 403 && m_record.getRetryCount() == 0) {
        m_record.setRetryCount(1);
        Log::line(2,
            QStringLiteral("%1 403 received, will retry with GET, cookies and browser querystring")
                .arg(m_record.getActualLinkUrl()));
        cancelConnection();
        retryLater();
        return false;
    }
    // Some servers refuse HEAD for addresses they serve well, so an error to HEAD is not taken as
    // final. 999 is left out and stands as the answer.
    if (isHead() && code >= 400 && code != 999) {
        Log::line(2,
            QStringLiteral("%1 400 or higher received using HEAD, trying again with GET")
                .arg(m_record.getActualLinkUrl()));
        cancelConnection();
        retryLater();
        return false;
    }
    return true;
}

// Chooses between leaving the connection to deliver the body, ending the request with the status
// alone, and handing the page to the renderer. Each done(false) ends the fetch without link
// extraction.
void KstvUrlFetch::decideBody()
{
    if (isHead()) {
        // There is no body to decide about. The outcome stays Pending, so the request is still
        // open when this returns.
        m_record.setcrawlStatus(CrawlStep::HeadAnswered);
        return;
    }
    if (!m_settings->runAllToCompletion) {
        const bool loadImages = m_settings->loadImages;
        const bool parsePDFs = m_settings->parsePDFs;
        // Images and PDFs count only when their setting is on; HTML and the starting point always
        // do. An internal address with ".xml" anywhere in it also counts, which lets a sitemap
        // through whatever type it was given.
        const bool wanted = m_record.getIsHTML() || m_record.isStartingPoint() || (m_record.getIsImage() && loadImages)
            || (m_record.getIsPDF() && parsePDFs)
            || (m_record.isInternal()
                && m_record.getActualLinkUrl().contains(QLatin1String(".xml"), Qt::CaseInsensitive));
        if (!wanted) {
            Log::line(2,
                QStringLiteral("old-style cancellation - have status but won't collect data for %1")
                    .arg(m_record.getActualLinkUrl()));
            m_record.setcrawlStatus(CrawlStep::BodyOfNoUse);
            cancelConnection();
            done(false);
            return;
        }
        // Reached by external records whose body passed the test above. Their status is enough for
        // a link check; the text is needed only to recognise an error page sent with a success
        // status.
        if (!m_record.isInternal() && !m_settings->checkSoft404) {
            Log::line(2,
                QStringLiteral("old-style cancellation - have status but won't collect data for %1")
                    .arg(m_record.getActualLinkUrl()));
            Log::line(2, QStringLiteral("connection method is %1").arg(QString::fromLatin1(m_method)));
            m_record.setcrawlStatus(CrawlStep::ExternalPageCancelled);
            cancelConnection();
            done(false);
            return;
        }
    }
    // A page found under an XML starting point whose own answer is no XML: the cheap question
    // first, as this runs for every answer.
    if (m_receiver && m_receiver->recordRules().startedFromXml && !m_record.isXML()) {
        // This stands outside the runAllToCompletion block, so it applies under that setting too.
        // HEAD requests have already returned and are not put to it.
        m_record.setcrawlStatus(CrawlStep::NotInStartingSitemap);
        cancelConnection();
        done(false);
        return;
    }
    m_record.setcrawlStatus(CrawlStep::CollectingBody);
    if (Log::enabled(2))
        Log::line(2,
            QStringLiteral("thread %1 collecting data for %2. %3 seconds since response sent. ")
                .arg(m_record.thread())
                .arg(m_record.getActualLinkUrl())
                .arg(m_record.getTimeSinceSent()));
    // The renderer is asked last because asking may already start its work. If it declines, the
    // connection stays open and goes on to deliver the body.
    if (m_record.getRunJS() && m_render && m_render(*this)) {
        // Set before the connection is cancelled, so a response callback that still comes finds
        // the request no longer Pending and returns.
        m_outcome = Outcome::Rendering;
        cancelConnection();
    }
}

// Runs in a fixed order: Refresh header, sizes and times, type flags, status with its early
// retries, report to the receiver, then the body. Several steps can end the request, and nothing
// may touch the record for this answer after that.
void KstvUrlFetch::didReceiveResponse(UrlConnection*, const UrlResponse& response)
{
    // The request may have been cancelled or ended already; such an answer must not overwrite what
    // the record holds.
    if (m_outcome != Outcome::Pending)
        return;
    m_record.setcrawlStatus(CrawlStep::ResponseStarted);
    if (!m_record.hasSentRequest()) {
        Log::line(0, QStringLiteral("panic!"));
        return;
    }
    if (stopped())
        return;
    if (Log::enabled(3))
        Log::line(3,
            QStringLiteral("thread %1 received response. %2 -  %3 seconds since response sent. ")
                .arg(m_record.thread())
                .arg(m_record.getActualLinkUrl())
                .arg(m_record.getTimeSinceSent()));
    if (response.isHttp() && !followRefreshHeader(response))
        return;
    if (tracing()) {
        if (response.isHttp()) {
            trace(QStringLiteral("received response: %1 %2").arg(response.statusCode()).arg(response.reasonPhrase()));
            m_receiver->fetchStartResponse(responseForDisplay(response));
        } else
            trace(QStringLiteral("received response from %1").arg(m_record.getActualLinkUrl()));
    }

    m_record.setResponseTimeInterval(m_record.getTimeSinceSent());
    const bool declared = response.hasHeader(QStringLiteral("Content-Length"));
    // Stored in whole kilobytes, rounded down: 2560 bytes give 2 and 900 bytes give 0. As a
    // missing header gives 0 too, the flag set next tells the two apart.
    m_record.setFileSizeCompressed(
        declared ? response.valueForHeader(QStringLiteral("Content-Length")).trimmed().toLongLong() / 1024 : 0);
    m_record.setContentLengthUnavailable(!declared);
    if (m_record.isInternal() && response.hasHeaderFields())
        m_record.setTargetLastModified(response.valueForHeader(QStringLiteral("Last-Modified")));

    if (!response.isHttp()) {
        m_record.setStatus(UrlStatus::of(UrlStatus::Kind::NotHttp));
        m_record.setIsHTML(response.mimeType().contains(QLatin1String("html")));
        // A file system that ignores case opens a file under a wrongly cased path, which would
        // fail on a case-sensitive server. The NotHttp status set above is replaced in that case.
        if (m_settings->caseSensitiveFileURLs && m_record.getActualLinkUrl().startsWith(QLatin1String("file://"))
            && !m_record.actualPathMatchesCase(response.url()))
            m_record.setStatus(UrlStatus::of(UrlStatus::Kind::CaseMayNotMatch));
    } else {
        // The type is settled before the status step, which may end the request and return.
        classifyContent(response);
        if (!setStatusAndEarlyRetries(response))
            return;
    }

    m_record.setcrawlStatus(CrawlStep::ResponseFlagsSet);
    // Reported once status and type flags are both in place, and before decideBody, which may end
    // the fetch.
    if (m_receiver)
        m_receiver->fetchStatusChanged(m_record);
    if (Log::enabled(3))
        Log::line(3,
            QStringLiteral("%1 is type: HTML:%2 Image:%3 PDF:%4 Audio:%5 Video: %6")
                .arg(m_record.getActualLinkUrl())
                .arg(int(m_record.getIsHTML()))
                .arg(int(m_record.getIsImage()))
                .arg(int(m_record.getIsPDF()))
                .arg(int(m_record.getIsAudio()))
                .arg(int(m_record.getIsVideo())));
    decideBody();
}
