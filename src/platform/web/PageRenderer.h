#pragma once

#include "platform/Result.h"
#include "platform/web/RenderOptions.h"
#include "platform/web/RenderResult.h"
#include "platform/web/ResourceTiming.h"

#include <QObject>
#include <QPageLayout>
#include <QTimer>
#include <QUrl>
#include <QWebEngineUrlRequestInfo>

#include <functional>

class QWebEnginePage;
class RenderPage;
class RenderProfile;
class RenderRequestFilter;

/// Loads pages off screen with scripts running and hands over each page's document, as HTML, once
/// it has settled. One renderer holds one page, reused from render to render; it renders one URL
/// at a time. Main thread only.
///
/// A render ends in exactly one `rendered` signal: after the settle time has passed with no new
/// main-frame load, or at the time-out with the document as it stands then (possibly empty).
/// Later loads of that page are ignored.
class PageRenderer final : public QObject {
    Q_OBJECT
public:
    /// Each render waits for what it is doing; one value per wait.
    enum class State {
        /// No render: waits for `render()`.
        Idle,
        /// Waits for the main frame to finish loading.
        Loading,
        /// Waits for the settle time to pass with no new main-frame load.
        Settling,
        /// Waits for the page's answer to the request for its outer HTML.
        TakingDocument,
    };

    /// A renderer on the process's shared profile.
    explicit PageRenderer(QObject* parent = nullptr);
    PageRenderer(RenderProfile& profile, QObject* parent = nullptr);
    ~PageRenderer() override;

    /// Applies to the next render or load.
    void setOptions(const RenderOptions& options);
    const RenderOptions& options() const { return m_options; }

    /// Starts rendering `url`. An unfinished earlier render is abandoned without a result.
    void render(const QUrl& url);
    /// Abandons the current render (no `rendered` follows) and stops the page's loading.
    void stop();
    State state() const { return m_state; }
    bool isBusy() const { return m_state != State::Idle; }

    /// Prints the page's current document to a PDF file, written atomically; `done` is called
    /// once on the main thread.
    void printToPdf(const QString& filePath, const QPageLayout& layout, std::function<void(Result<void>)> done);
    /// Loads `html` (relative links resolved against `baseUrl`) and prints it as `printToPdf` does.
    /// A render in progress is abandoned.
    /// Sub-resources load as the options allow: printing reports usually wants
    /// `RenderOptions::loadEverything()`.
    void printHtmlToPdf(const QString& html, const QUrl& baseUrl, const QString& filePath, const QPageLayout& layout,
        std::function<void(Result<void>)> done);

    /// The resources the current document has loaded so far, the document first; `done` is
    /// called once on the main thread (with nothing when the page cannot answer).
    void collectResourceTimings(std::function<void(QList<ResourceTiming>)> done);

    /// The engine's page, for a view that draws it and for callers needing more of the engine.
    QWebEnginePage* page() const;

    static const char* stateName(State state);

Q_SIGNALS:
    /// The one result of a render.
    void rendered(const RenderResult& result);
    /// The main frame is about to leave the document it holds for `target` (a script or a meta
    /// refresh sent it there). Not sent for the server redirects of a document being fetched.
    void clientRedirect(const QUrl& target);
    /// Each time the main frame finishes loading a document during a render.
    void mainFrameLoaded(bool ok);
    /// Every request of the page during a render, refused or not.
    void resourceRequested(const QUrl& url, QWebEngineUrlRequestInfo::ResourceType type, bool blocked);

private:
    void setState(State state);
    void mainFrameNavigation(const QUrl& url, int type);
    void loadStarted();
    void loadFinished(bool ok);
    void settled();
    void timedOut();
    void takeDocument();
    void handOver(const QByteArray& html);
    void stopTimers();

    RenderProfile& m_profile;
    RenderPage* m_page = nullptr;
    RenderRequestFilter* m_filter = nullptr;
    RenderOptions m_options;
    State m_state = State::Idle;
    QUrl m_requestedUrl;
    /// Raised by every render and stop, so answers of the page meant for an earlier render are
    /// recognised and dropped.
    quint64 m_generation = 0;
    /// Raised by each request for the document and when a new document makes it moot.
    quint64 m_documentRequest = 0;
    bool m_sawInitialNavigation = false;
    /// The main frame holds a document of its current navigation: a redirect before this is the
    /// server's answer to the fetch, one after it comes from the document.
    bool m_committed = false;
    bool m_timedOut = false;
    QTimer m_settleTimer;
    QTimer m_timeoutTimer;
    /// A page busy in a script never answers the request for its HTML: after the time-out the
    /// render ends without it when this runs out.
    QTimer m_answerTimer;
};
