/*
 * Drives one engine page through a render: `render` starts a load, each finished load restarts the
 * settle timer, and when that runs out the page's outer HTML is fetched by script and passed to
 * `handOver`, which goes idle and emits `rendered`. The time-out cuts this short by asking for the
 * document at once and allowing a short grace period. Signals and script answers can arrive late,
 * so the state and two counters, one for renders and one for document requests, decide which still
 * count. Printing and resource timings use the same page outside these states.
 */
#include "platform/web/PageRenderer.h"

#include "platform/Log.h"
#include "platform/web/RenderPage.h"
#include "platform/web/RenderProfile.h"
#include "platform/web/RenderRequestFilter.h"

#include <QDir>
#include <QPointer>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QWebEngineCertificateError>
#include <QWebEngineSettings>

namespace {

// Counted from the time-out, not from the request: with the default time-out of 30 s, a page that
// never answers ends its render after about 32 s.
constexpr std::chrono::milliseconds answerGrace { 2000 };
// Larger HTML cannot be given to the engine as text (it travels as a data URL): it goes through
// a temporary file.
constexpr qsizetype largestInlineHtml = 1500 * 1024;

// `QSaveFile` writes to a temporary file and renames it over `path` in `commit`, so a failure
// leaves an earlier file at `path` as it was.
Result<void> writeAtomically(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return makeError(ErrorKind::Io, QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    // The result needs no test here: `QSaveFile` remembers a failed write and `commit` then
    // returns false.
    file.write(bytes);
    if (!file.commit())
        return makeError(ErrorKind::Io, QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    return {};
}

}

PageRenderer::PageRenderer(QObject* parent)
    : PageRenderer(RenderProfile::shared(), parent)
{
}

PageRenderer::PageRenderer(RenderProfile& profile, QObject* parent)
    : QObject(parent)
    , m_profile(profile)
    , m_page(new RenderPage(profile.profile(), this))
    , m_filter(new RenderRequestFilter(this))
{
    m_page->setUrlRequestInterceptor(m_filter);
    m_page->setMainFrameNavigationHook(
        [this](const QUrl& url, QWebEnginePage::NavigationType type) { mainFrameNavigation(url, type); });
    connect(m_page, &QWebEnginePage::loadStarted, this, &PageRenderer::loadStarted);
    connect(m_page, &QWebEnginePage::loadFinished, this, &PageRenderer::loadFinished);
    connect(m_page, &QWebEnginePage::urlChanged, this, [this] { m_committed = true; });
    connect(m_page, &QWebEnginePage::certificateError, this, [this](const QWebEngineCertificateError& error) {
        // Left unanswered, the error refuses the certificate.
        if (m_state == State::Idle || !error.isOverridable() || !m_options.trustsCertificateOf
            || !m_options.trustsCertificateOf(error.url()))
            return;
        Log::line(2,
            QStringLiteral("page renderer: accepting the certificate of %1 (%2)")
                .arg(error.url().host(), error.description()));
        // The signal hands over a const reference, while accepting needs a non-const object; the
        // copy shares the engine's pending error, so accepting it settles the original.
        QWebEngineCertificateError accepted = error;
        accepted.acceptCertificate();
    });
    connect(m_page, &QWebEnginePage::renderProcessTerminated, this,
        [this](QWebEnginePage::RenderProcessTerminationStatus, int exitCode) {
            Log::line(1,
                QStringLiteral("page renderer: the page's process ended (%1) while rendering %2")
                    .arg(exitCode)
                    .arg(m_requestedUrl.toDisplayString()));
            // A dead process cannot answer, so the render ends now with empty HTML instead of
            // waiting for the time-out.
            if (m_state != State::Idle)
                handOver({});
        });
    connect(m_filter, &RenderRequestFilter::requested, this,
        [this](const QUrl& url, QWebEngineUrlRequestInfo::ResourceType type, bool blocked) {
            if (m_state != State::Idle)
                Q_EMIT resourceRequested(url, type, blocked);
        });

    for (QTimer* timer : { &m_settleTimer, &m_timeoutTimer, &m_answerTimer })
        timer->setSingleShot(true);
    connect(&m_settleTimer, &QTimer::timeout, this, &PageRenderer::settled);
    connect(&m_timeoutTimer, &QTimer::timeout, this, &PageRenderer::timedOut);
    connect(&m_answerTimer, &QTimer::timeout, this, [this] { handOver({}); });
    // Brings the filter and the page's settings in line with the default options, which
    // initialising `m_options` alone does not do.
    setOptions(RenderOptions());
}

PageRenderer::~PageRenderer()
{
    ++m_generation;
    stopTimers();
}

void PageRenderer::setOptions(const RenderOptions& options)
{
    // Each timer reads its length from here when it starts: a change made during a render reaches
    // the next settle wait, but not a time-out already running.
    m_options = options;
    m_filter->setOptions(options);
    // Images the engine is told not to load are never requested at all, which also spares the
    // filter; the filter still stops those the setting does not cover.
    m_page->settings()->setAttribute(
        QWebEngineSettings::AutoLoadImages, !options.blocked.testFlag(RenderResource::Images));
    m_page->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
}

QWebEnginePage* PageRenderer::page() const { return m_page; }

const char* PageRenderer::stateName(State state)
{
    switch (state) {
    case State::Idle:
        return "idle";
    case State::Loading:
        return "loading";
    case State::Settling:
        return "settling";
    case State::TakingDocument:
        return "taking document";
    }
    return "?";
}

// The one place that assigns `m_state`. The trace needs the old value, so it is written before the
// assignment; a repeated state, such as settling to settling, leaves no line.
void PageRenderer::setState(State state)
{
    if (Log::enabled(3) && state != m_state)
        Log::format(3, "page renderer %s: %s -> %s", qPrintable(m_requestedUrl.toDisplayString()), stateName(m_state),
            stateName(state));
    m_state = state;
}

void PageRenderer::render(const QUrl& url)
{
    // Makes script answers and queued redirect notices of the previous render stale before its
    // fields are overwritten.
    ++m_generation;
    stopTimers();
    m_requestedUrl = url;
    m_sawInitialNavigation = false;
    m_committed = false;
    m_timedOut = false;
    setState(State::Loading);
    if (m_options.pushesCookieJar)
        m_profile.pushJarCookies();
    m_page->load(url);
    // A page without a view counts as a background tab, whose script timers the engine slows to
    // once a second. The setting takes only once the page has begun its first load.
    if (!m_page->isVisible())
        m_page->setVisible(true);
    // An address change signalled from within the calls above would have set this flag, and the
    // first server redirect would then be reported as a client redirect.
    m_committed = false;
    // Covers the whole render: finished loads restart the settle timer but leave this one running.
    m_timeoutTimer.start(m_options.timeout);
}

void PageRenderer::stop()
{
    ++m_generation;
    stopTimers();
    if (m_state != State::Idle) {
        // Idle comes before the engine is told to stop, so a `loadFinished` that the stop brings
        // about is ignored.
        setState(State::Idle);
        m_page->triggerAction(QWebEnginePage::Stop);
    }
}

void PageRenderer::stopTimers()
{
    m_settleTimer.stop();
    m_timeoutTimer.stop();
    m_answerTimer.stop();
}

// Reports only the moves a document makes by itself. Say A is requested and the server redirects
// to B: the call for A is taken as the initial navigation, and the redirect to B is swallowed
// because nothing has committed yet. Once B has committed, a script sending the page to C finds
// `m_committed` true, and `clientRedirect` is emitted with C.
void PageRenderer::mainFrameNavigation(const QUrl& url, int type)
{
    // An `about:` address returns before the flag below is set, so it does not use up the place of
    // the render's own first navigation.
    if (m_state == State::Idle || url.scheme() == QLatin1String("about"))
        return;
    if (!m_sawInitialNavigation) {
        m_sawInitialNavigation = true;
        return;
    }
    const bool serverRedirect = type == QWebEnginePage::NavigationTypeRedirect && !m_committed;
    // The next document has not arrived yet, so server redirects on the way to it are swallowed
    // too, until `urlChanged` sets the flag again.
    m_committed = false;
    if (serverRedirect)
        return;
    // Told on a later pass: the receiver may well stop or reuse this renderer, which must not
    // happen inside the engine's navigation decision.
    const quint64 generation = m_generation;
    QMetaObject::invokeMethod(
        this,
        [this, generation, url] {
            // The render may have ended or been replaced while this call waited in the queue.
            if (generation == m_generation && m_state != State::Idle)
                Q_EMIT clientRedirect(url);
        },
        Qt::QueuedConnection);
}

void PageRenderer::loadStarted()
{
    // A new document is on its way: the quiet time counts from its own finish, and an answer
    // still due from the document being left is not wanted (unless time is up).
    if (m_state == State::Settling || (m_state == State::TakingDocument && !m_timedOut)) {
        m_settleTimer.stop();
        // If request 4 is pending, this makes the counter 5 and the next `takeDocument` asks as 6,
        // so the late answer to 4 is dropped.
        ++m_documentRequest;
        setState(State::Loading);
    }
}

void PageRenderer::loadFinished(bool ok)
{
    if (m_state == State::Idle)
        return;
    // A receiver may stop the renderer from this signal, so the state is read again afterwards.
    Q_EMIT mainFrameLoaded(ok);
    // `ok` plays no part: a failed load settles like a good one, and the result holds whatever
    // document the page then has.
    if (m_state == State::Loading || m_state == State::Settling) {
        setState(State::Settling);
        // Starting a running timer restarts it. With a settle time of 5 s and loads finishing 3 s
        // apart, the document is taken 8 s after the first one finished.
        m_settleTimer.start(m_options.settleTime);
    }
}

void PageRenderer::settled()
{
    if (m_state != State::Settling)
        return;
    // Something is still loading although the quiet time has passed: the next `loadFinished`
    // starts the wait afresh, and the time-out still bounds it.
    if (m_page->isLoading()) {
        setState(State::Loading);
        return;
    }
    takeDocument();
}

void PageRenderer::timedOut()
{
    if (m_state == State::Idle)
        return;
    Log::line(1, QStringLiteral("%1 has timed out").arg(m_requestedUrl.toDisplayString()));
    m_timedOut = true;
    m_settleTimer.stop();
    // A request already under way is not repeated; `m_timedOut`, set above, lets its answer
    // through and keeps `loadStarted` from discarding it.
    if (m_state != State::TakingDocument)
        takeDocument();
    m_answerTimer.start(answerGrace);
}

void PageRenderer::takeDocument()
{
    setState(State::TakingDocument);
    const quint64 generation = m_generation;
    const quint64 request = ++m_documentRequest;
    // The answer comes later, when the renderer may already be deleted, so this pointer has to be
    // tested before any member is read.
    QPointer<PageRenderer> self(this);
    // A document without a root element gives an empty string instead of a script error.
    m_page->runJavaScript(QStringLiteral("document.documentElement ? document.documentElement.outerHTML : ''"),
        [self, generation, request](const QVariant& answer) {
            if (!self || generation != self->m_generation || self->m_state != State::TakingDocument)
                return;
            // At the time-out any answer will do, even one asked for before it.
            if (request != self->m_documentRequest && !self->m_timedOut)
                return;
            self->handOver(answer.toString().toUtf8());
        });
}

// Every result passes through here, whether the page answered, the grace period ran out or the
// page's process ended. Raising the generation and stopping the timers shuts out the other two,
// which keeps `rendered` to one per render.
void PageRenderer::handOver(const QByteArray& html)
{
    ++m_generation;
    stopTimers();
    RenderResult result;
    result.requestedUrl = m_requestedUrl;
    result.finalUrl = m_page->url();
    result.html = html;
    result.timedOut = m_timedOut;
    // Set before the page is stopped, so that load signals caused by the stop are ignored.
    setState(State::Idle);
    // A page still loading keeps fetching for nobody.
    if (m_page->isLoading())
        m_page->triggerAction(QWebEnginePage::Stop);
    // Comes last, with the result in a local variable, because a receiver may call `render` for
    // its next URL from here and so overwrite the members.
    Q_EMIT rendered(result);
}

void PageRenderer::printToPdf(
    const QString& filePath, const QPageLayout& layout, std::function<void(Result<void>)> done)
{
    m_page->printToPdf(
        [filePath, done = std::move(done)](const QByteArray& pdf) {
            // The engine reports a failed print as an empty byte array.
            if (pdf.isEmpty()) {
                done(makeError(
                    ErrorKind::Internal, QStringLiteral("the page could not be printed to %1").arg(filePath)));
                return;
            }
            done(writeAtomically(filePath, pdf));
        },
        layout);
}

void PageRenderer::printHtmlToPdf(const QString& html, const QUrl& baseUrl, const QString& filePath,
    const QPageLayout& layout, std::function<void(Result<void>)> done)
{
    // Being idle also keeps the renderer's own `loadFinished` handler from treating the load below
    // as a render.
    stop();
    const QByteArray bytes = html.toUtf8();
    std::shared_ptr<QTemporaryFile> htmlFile;
    // The limit is 1,536,000 bytes of UTF-8, not characters: 800,000 two-byte characters make
    // 1,600,000 bytes and go through the file.
    if (bytes.size() > largestInlineHtml) {
        // Relative links of such a document resolve against the temporary file, not `baseUrl`.
        htmlFile
            = std::make_shared<QTemporaryFile>(QStringLiteral("%1/tarvelin-print-XXXXXX.html").arg(QDir::tempPath()));
        // The engine opens the file by name, so the bytes must have left the write buffer before
        // the load starts.
        if (!htmlFile->open() || htmlFile->write(bytes) != bytes.size() || !htmlFile->flush()) {
            done(makeError(ErrorKind::Io, QStringLiteral("cannot write the document to print to %1").arg(filePath)));
            return;
        }
    }
    // The slot has to disconnect itself, but its connection is known only once `connect` returns,
    // hence the shared holder. Left connected, it would print again at every later load of the
    // page.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(m_page, &QWebEnginePage::loadFinished, this,
        [this, connection, htmlFile, filePath, layout, done = std::move(done)](bool ok) mutable {
            disconnect(*connection);
            if (!ok) {
                done(makeError(
                    ErrorKind::Internal, QStringLiteral("the document to print to %1 did not load").arg(filePath)));
                return;
            }
            // The temporary file lives until the printing is done.
            printToPdf(
                filePath, layout, [htmlFile, done = std::move(done)](Result<void> result) { done(std::move(result)); });
        });
    if (htmlFile)
        m_page->load(QUrl::fromLocalFile(htmlFile->fileName()));
    else
        m_page->setHtml(html, baseUrl);
}

void PageRenderer::collectResourceTimings(std::function<void(QList<ResourceTiming>)> done)
{
    // Plain objects: the engine hands back JSON-like values only, not the entries themselves.
    static const QString script = QStringLiteral(
        "(function() {"
        "  var entries = performance.getEntriesByType('navigation').concat(performance.getEntriesByType('resource'));"
        "  return entries.map(function(e) { return { url: e.name, initiatorType: e.initiatorType,"
        "    startTime: e.startTime, responseStart: e.responseStart, responseEnd: e.responseEnd,"
        "    transferSize: e.transferSize, encodedBodySize: e.encodedBodySize, decodedBodySize: e.decodedBodySize }; "
        "});"
        "})()");
    m_page->runJavaScript(script, [done = std::move(done)](const QVariant& answer) {
        QList<ResourceTiming> timings;
        // An answer that is not a list converts to an empty one, so `done` is still called, with
        // no timings.
        const QVariantList entries = answer.toList();
        for (const QVariant& entryValue : entries) {
            const QVariantMap entry = entryValue.toMap();
            ResourceTiming timing;
            timing.url = QUrl(entry.value(QStringLiteral("url")).toString());
            timing.initiatorType = entry.value(QStringLiteral("initiatorType")).toString();
            // Times are milliseconds from the start of the document's navigation, as the
            // Performance API counts them; a field missing from the entry becomes 0.
            timing.startTime = entry.value(QStringLiteral("startTime")).toDouble();
            timing.responseStart = entry.value(QStringLiteral("responseStart")).toDouble();
            timing.responseEnd = entry.value(QStringLiteral("responseEnd")).toDouble();
            timing.transferSize = entry.value(QStringLiteral("transferSize")).toLongLong();
            timing.encodedBodySize = entry.value(QStringLiteral("encodedBodySize")).toLongLong();
            timing.decodedBodySize = entry.value(QStringLiteral("decodedBodySize")).toLongLong();
            timings.append(timing);
        }
        done(timings);
    });
}

#include "moc_PageRenderer.cpp"
