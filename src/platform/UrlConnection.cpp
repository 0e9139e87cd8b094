#include "platform/UrlConnection.h"

#include "platform/CookieJar.h"
#include "platform/CurlMulti.h"
#include "platform/CurlTransferOptions.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QPointer>
#include <QRegularExpression>
#include <QThread>
#include <QUrl>

#include <curl/curl.h>

#include <cassert>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <utility>
#include <vector>

namespace {

// The body of a redirect or a 401 is held until the delegate has decided what to do with it;
// a server streaming an endless one is cut here.
constexpr qsizetype heldBodyLimit = 1024 * 1024;
constexpr qint64 filePieceSize = 256 * 1024;

bool isRedirectStatus(int code) { return code == 301 || code == 302 || code == 303 || code == 307 || code == 308; }

bool sameOrigin(const QUrl& a, const QUrl& b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
        && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && a.port(-1) == b.port(-1);
}

int defaultPort(const QUrl& url)
{
    return url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80;
}

struct ParsedChallenge {
    AuthenticationChallenge::Method method = AuthenticationChallenge::Method::HttpOther;
    QString realm;
};

// RFC 9110 section 11.6.1: a response may carry several challenges, in several headers or one.
// Digest is preferred to Basic as it never sends the password itself.
ParsedChallenge parseChallenges(const UrlResponse& response)
{
    static const QRegularExpression realmPattern(
        QStringLiteral(R"re(realm\s*=\s*(?:"([^"]*)"|([^\s,]+)))re"), QRegularExpression::CaseInsensitiveOption);
    ParsedChallenge best;
    bool found = false;
    for (const auto& [name, rawValue] : response.rawHeaders()) {
        if (name.compare("WWW-Authenticate", Qt::CaseInsensitive) != 0)
            continue;
        const QString value = QString::fromLatin1(rawValue).trimmed();
        const QString scheme = value.section(u' ', 0, 0).toLower();
        ParsedChallenge candidate;
        if (scheme == QLatin1String("digest"))
            candidate.method = AuthenticationChallenge::Method::HttpDigest;
        else if (scheme == QLatin1String("basic"))
            candidate.method = AuthenticationChallenge::Method::HttpBasic;
        const QRegularExpressionMatch match = realmPattern.match(value);
        if (match.hasMatch())
            candidate.realm = match.captured(1).isNull() ? match.captured(2) : match.captured(1);
        const bool better = !found
            || (candidate.method == AuthenticationChallenge::Method::HttpDigest && best.method != candidate.method)
            || (candidate.method == AuthenticationChallenge::Method::HttpBasic
                && best.method == AuthenticationChallenge::Method::HttpOther);
        if (better)
            best = candidate;
        found = true;
    }
    return best;
}

}

namespace {

// A connection's state is a little over a kilobyte, past the blocks the allocator keeps per
// thread, so each one made and freed (one per request of a crawl) took the slow path through
// its shared arena. Freed blocks are kept here, per thread, for the next connection. Not under
// AddressSanitizer, which must see every block freed to catch a late use.
//
// Plain data, so nothing is destroyed under a connection freed late at exit; what a thread
// leaves here when it ends stays with the process.
struct SpareConnectionBlocks {
    static constexpr int limit = 64;

    void* take(std::size_t size)
    {
        if (size != blockSize || count == 0)
            return ::operator new(size);
        return blocks[--count];
    }

    void give(void* block, std::size_t size)
    {
        if (count == limit || (blockSize != 0 && size != blockSize)) {
            ::operator delete(block);
            return;
        }
        blockSize = size;
        blocks[count++] = block;
    }

    std::size_t blockSize;
    int count;
    void* blocks[limit];
};

#if defined(__SANITIZE_ADDRESS__)
constexpr bool keepSpareConnectionBlocks = false;
#else
constexpr bool keepSpareConnectionBlocks = true;
#endif

thread_local SpareConnectionBlocks spareConnectionBlocks;

// The header text and list nodes of ended connections, kept for the next ones: two allocations
// per request less. Main thread only (every connection lives there); never freed, so a
// connection freed late at exit still finds it.
struct HeaderBuffers {
    QByteArray text;
    std::vector<curl_slist> nodes;
};

std::vector<HeaderBuffers>& spareHeaderBuffers()
{
    static auto* const spares = new std::vector<HeaderBuffers>;
    return *spares;
}

constexpr std::size_t spareHeaderBufferLimit = 64;

}

struct UrlConnection::Private final : CurlMulti::Client {
    struct Event {
        enum class Kind { BeginHop, Response, Data, TransferDone, FilePiece };
        Kind kind;
        UrlResponse response {};
        QByteArray data {};
        CURLcode result = CURLE_OK;
    };

    // Events in order. A connection sees a handful, and a deque allocates a map and a block
    // before the first; this allocates nothing until used and keeps its room once emptied.
    class Queue {
    public:
        bool empty() const { return m_head == m_items.size(); }
        Event& front() { return m_items[m_head]; }
        Event& back() { return m_items.back(); }
        void push_back(Event&& event) { m_items.push_back(std::move(event)); }
        void pop_front()
        {
            if (++m_head == m_items.size())
                clear();
        }
        void clear()
        {
            m_items.clear();
            m_head = 0;
        }
        // Moves every event of `other` behind these.
        void takeAll(Queue& other)
        {
            if (empty()) {
                clear();
                m_items.swap(other.m_items);
                std::swap(m_head, other.m_head);
            } else {
                for (std::size_t i = other.m_head; i < other.m_items.size(); ++i)
                    m_items.push_back(std::move(other.m_items[i]));
            }
            other.clear();
        }

    private:
        std::vector<Event> m_items;
        std::size_t m_head = 0;
    };

    UrlConnection* q;
    UrlRequest original;
    UrlRequest current;
    UrlConnectionDelegate* delegate;
    qint32 identifier;
    State state = State::Idle;
    std::optional<UrlResponse> response;

    // Main thread: what is being delivered.
    Queue events;
    // HTTP thread, while the transfer is on it: what this pass of libcurl's callbacks recorded.
    Queue staged;
    // Guarded by inboxLock(): what the HTTP thread has published and the main thread not yet
    // taken.
    Queue inbox;
    // Run by a blocking caller on its own thread (runOnThisThread): that thread takes the inbox,
    // under ownLock, woken by ownWake; the main thread has no part in the request.
    bool ownThread = false;
    std::mutex ownLock;
    std::condition_variable ownWake;
    bool deliveryScheduled = false;
    bool delivering = false;
    bool filePiecePending = false;

    int redirectCount = 0;
    // Per request (reset by a redirect): the trust decision and the credential a 401 asked for.
    std::optional<bool> trustServer;
    int credentialFailures = 0;
    std::optional<ChallengeAnswer> credential;
    AuthenticationChallenge::Method credentialMethod = AuthenticationChallenge::Method::HttpOther;

    CURL* easy = nullptr;
    // The hop's credentials, body or URL hold something a spare handle must not keep.
    bool carriesSecrets = false;
    curl_slist* headerList = nullptr;
    QByteArray headerText;
    std::vector<curl_slist> headerNodes;
    bool inMulti = false;
    // The multi handle of the transfer, for the HTTP thread's callbacks.
    CurlMulti* multi = nullptr;

    // The idle watch: milliseconds since the hop started at the last sign of life.
    QElapsedTimer hopClock;
    qint64 timeoutMs = 0;
    long lowSpeedSeconds = 0;
    // What is left of the overall deadline when the hop starts.
    qint64 deadlineMs = 0;
    qint64 lastActivityMs = 0;
    curl_off_t uploadedSoFar = 0;
    bool idleTimedOut = false;
    // The overall deadline runs from start() over every hop.
    QElapsedTimer requestClock;
    // Body bytes of the current hop, counted after content decoding.
    qint64 bodyBytes = 0;
    bool bodyTooLarge = false;
    // The request keeps the first part of a body over its limit (copied for the HTTP thread).
    bool hopCutsLongBody = false;
    qint64 fileBytes = 0;

    // The response being read, written from inside libcurl's callbacks on the HTTP thread while
    // the transfer runs, and read on the main thread once its end has been published.
    QString hopUrl;
    qint64 hopBodyLimit = 0;
    int statusCode = 0;
    // The header lines of the response being read, packed for UrlResponse.
    QByteArray packedHeaders;
    bool headersComplete = false;
    bool holding = false;
    bool heldBodyCut = false;
    QByteArray heldBody;
    std::optional<UrlResponse> heldResponse;

    std::unique_ptr<QFile> file;

    Private(UrlConnection* owner, UrlRequest request, UrlConnectionDelegate* target, qint32 id)
        : q(owner)
        , original(request)
        , current(std::move(request))
        , delegate(target)
        , identifier(id)
    {
    }

    ~Private()
    {
        stopTransfer();
        if (ownThread) {
            // Its handle and buffers were never the main thread's, and nothing was queued there.
            if (easy)
                curl_easy_cleanup(easy);
            return;
        }
        // libcurl no longer reads the list: the handle is off the multi handle, and a spare
        // handle is reset before it runs again.
        if (headerText.capacity() > 0 && spareHeaderBuffers().size() < spareHeaderBufferLimit) {
            headerText.resize(0);
            headerNodes.clear();
            spareHeaderBuffers().push_back(HeaderBuffers { std::move(headerText), std::move(headerNodes) });
        }
        if (CurlMulti* shared = CurlMulti::existingInstance())
            shared->cancelDelivery(this);
        if (easy) {
            if (CurlMulti* shared = CurlMulti::existingInstance())
                shared->recycleEasyHandle(easy, carriesSecrets);
            else
                curl_easy_cleanup(easy);
        }
    }

    Private(const Private&) = delete;
    Private& operator=(const Private&) = delete;

    static void* operator new(std::size_t size)
    {
        return keepSpareConnectionBlocks ? spareConnectionBlocks.take(size) : ::operator new(size);
    }
    static void operator delete(void* block, std::size_t size)
    {
        if (keepSpareConnectionBlocks)
            spareConnectionBlocks.give(block, size);
        else
            ::operator delete(block);
    }

    // Every change of state goes through here, so a trace or a check has one place to live.
    void setState(State next) { state = next; }

    // --- Event queue -------------------------------------------------------------------------

    void push(Event event)
    {
        if (state != State::Running)
            return;
        events.push_back(std::move(event));
        scheduleDelivery();
    }

    // HTTP thread: records an event of the transfer for the main thread.
    void stage(Event event)
    {
        staged.push_back(std::move(event));
        multi->touch(this);
    }

    void stageData(const char* bytes, qsizetype length)
    {
        // Pieces arriving within one pass of the loop go out as one.
        if (!staged.empty() && staged.back().kind == Event::Kind::Data) {
            staged.back().data.append(bytes, length);
            return;
        }
        stage(Event { Event::Kind::Data, {}, QByteArray(bytes, length) });
    }

    void publish() override
    {
        if (!ownThread) {
            inbox.takeAll(staged);
            return;
        }
        // Notified under the lock: the waiting thread may free this object as soon as it has
        // taken the end of the transfer.
        const std::lock_guard guard(ownLock);
        inbox.takeAll(staged);
        ownWake.notify_one();
    }

    // Main thread (or the own thread): moves what the HTTP thread published behind the events
    // being delivered.
    bool takeInbox()
    {
        if (!inMulti)
            return false;
        if (ownThread) {
            const std::lock_guard guard(ownLock);
            if (inbox.empty())
                return false;
            events.takeAll(inbox);
            return true;
        }
        CurlMulti* shared = CurlMulti::existingInstance();
        if (!shared)
            return false;
        const std::lock_guard guard(shared->lock());
        if (inbox.empty())
            return false;
        events.takeAll(inbox);
        return true;
    }

    // Main thread (or the own thread), once the HTTP thread has let go of the transfer.
    void dropInbox()
    {
        staged.clear();
        if (ownThread) {
            const std::lock_guard guard(ownLock);
            inbox.clear();
        } else if (CurlMulti* shared = CurlMulti::existingInstance()) {
            const std::lock_guard guard(shared->lock());
            inbox.clear();
        } else {
            inbox.clear();
        }
    }

    void takeOwnThread()
    {
        ownThread = true;
        setDeliversItself(true);
    }

    // The own thread: waits up to `slice` for the HTTP thread to publish.
    void waitForInbox(std::chrono::milliseconds slice)
    {
        std::unique_lock guard(ownLock);
        ownWake.wait_for(guard, slice, [this] { return !inbox.empty(); });
    }

    // A spare handle of the shared instance, or one of its own for a request on another thread.
    CURL* newEasyHandle()
    {
        CurlMulti& shared = CurlMulti::instance();
        return ownThread ? curl_easy_init() : shared.takeEasyHandle();
    }

    void scheduleDelivery()
    {
        // The own thread's loop delivers what is queued.
        if (ownThread)
            return;
        if (deliveryScheduled)
            return;
        deliveryScheduled = true;
        CurlMulti::instance().requestDelivery(this);
    }

    void deliver() override
    {
        deliveryScheduled = false;
        // A callback running a nested event loop (a modal dialog) must not see the next event
        // of its own connection before it has returned; the outer pass delivers it.
        if (delivering)
            return;
        delivering = true;
        QPointer<UrlConnection> alive(q);
        while (state == State::Running) {
            // A nested pass may have been asked to deliver while this one was busy: what the HTTP
            // thread published since is taken here, in order.
            if (events.empty() && !takeInbox())
                break;
            Event event = std::move(events.front());
            events.pop_front();
            handle(event);
            if (!alive)
                return;
        }
        delivering = false;
        if (filePiecePending && state == State::Running) {
            filePiecePending = false;
            push(Event { Event::Kind::FilePiece });
        }
    }

    void handle(Event& event)
    {
        switch (event.kind) {
        case Event::Kind::BeginHop:
            beginHop();
            return;
        case Event::Kind::Response:
            storeCookies(event.response);
            response = event.response;
            if (delegate)
                delegate->didReceiveResponse(q, event.response);
            return;
        case Event::Kind::Data:
            if (delegate)
                delegate->didReceiveData(q, event.data);
            return;
        case Event::Kind::TransferDone:
            // The HTTP thread has let go of the easy handle: it is this thread's again.
            inMulti = false;
            transferEnded(event.result);
            return;
        case Event::Kind::FilePiece:
            readFilePiece();
            return;
        }
    }

    // Runs a delegate call; answers whether the connection is still alive and running after it.
    template <typename Call> bool notify(Call&& call)
    {
        QPointer<UrlConnection> alive(q);
        call();
        return alive && state == State::Running;
    }

    void finish()
    {
        setState(State::Finished);
        if (delegate)
            delegate->didFinishLoading(q);
    }

    void fail(const UrlError& error)
    {
        setState(State::Finished);
        stopTransfer();
        file.reset();
        if (delegate)
            delegate->didFailWithError(q, error);
    }

    void cancelFromAnswer()
    {
        setState(State::Cancelled);
        events.clear();
        stopTransfer();
    }

    // --- Hops ----------------------------------------------------------------------------------

    void beginHop()
    {
        const QString& text = current.url();
        const QUrl url(text);
        const QString scheme = url.scheme().toLower();
        if (text.isEmpty() || !url.isValid()) {
            fail(UrlError::withCode(UrlError::BadUrl, text));
            return;
        }
        if (scheme == QLatin1String("file")) {
            if (!current.allowsFileUrls()) {
                fail(UrlError::withCode(UrlError::UnsupportedUrl, text));
                return;
            }
            openFile(url);
            return;
        }
        if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
            fail(UrlError::withCode(UrlError::UnsupportedUrl, text));
            return;
        }
        if (scheme == QLatin1String("https") && !trustServer) {
            AuthenticationChallenge challenge;
            challenge.method = AuthenticationChallenge::Method::ServerTrust;
            challenge.protocol = scheme;
            challenge.host = url.host();
            challenge.port = url.port(defaultPort(url));
            ChallengeAnswer answer = ChallengeAnswer::performDefaultHandling();
            if (!notify([&] {
                    if (delegate)
                        answer = delegate->didReceiveChallenge(q, challenge);
                }))
                return;
            if (answer.disposition == ChallengeAnswer::Disposition::Cancel) {
                cancelFromAnswer();
                return;
            }
            trustServer = answer.disposition == ChallengeAnswer::Disposition::UseCredential;
        }
        startTransfer(url);
    }

    // A plain http hop starts at once instead of from the event loop, saving a pass through it
    // per request: none of its steps can call the delegate. Answers false, having done nothing
    // a later beginHop would not redo, when the hop may need the delegate (https trust, a bad
    // URL, another scheme) or may fail at once.
    bool startAtOnce()
    {
        const QString& text = current.url();
        if (!text.startsWith(QLatin1String("http://"), Qt::CaseInsensitive))
            return false;
        const QUrl url(text);
        if (!url.isValid())
            return false;
        // A deadline this close could pass before the transfer starts, failing it here.
        if (remainingDeadlineMs() < 1000)
            return false;
        if (!easy)
            easy = newEasyHandle();
        if (!easy)
            return false;
        startTransfer(url);
        return true;
    }

    // What is left of the request's overall deadline, which runs from start() over every hop.
    qint64 remainingDeadlineMs() const
    {
        return static_cast<qint64>(std::ceil(current.deadlineSeconds() * 1000)) - requestClock.elapsed();
    }

    void resetResponseState()
    {
        statusCode = 0;
        packedHeaders.clear();
        headersComplete = false;
        holding = false;
        heldBodyCut = false;
        heldBody.clear();
        heldResponse.reset();
        bodyBytes = 0;
        bodyTooLarge = false;
    }

    UrlError tooLarge() const
    {
        return UrlError::withCode(UrlError::DataLengthExceedsMaximum, current.url(), current.maximumBodyBytes());
    }

    CookieJar& cookieJar() const { return current.cookieJar() ? *current.cookieJar() : CookieJar::shared(); }

    void storeCookies(const UrlResponse& answer)
    {
        if (!current.handlesCookies() || !answer.isHttp())
            return;
        const QList<QByteArray> values = answer.rawHeaderValues("Set-Cookie");
        if (!values.isEmpty())
            cookieJar().storeFromResponse(QUrl(answer.url()), values);
    }

    // The header lines go into one buffer and one array of list nodes, both kept for the next
    // hop, instead of two allocations per line with curl_slist_append. libcurl reads the list
    // during the transfer without copying it; it is rebuilt only once the transfer has ended.
    curl_slist* buildHeaderList(const QUrl& url)
    {
        if (!ownThread && headerText.capacity() == 0 && !spareHeaderBuffers().empty()) {
            HeaderBuffers& spare = spareHeaderBuffers().back();
            headerText = std::move(spare.text);
            headerNodes = std::move(spare.nodes);
            spareHeaderBuffers().pop_back();
        }
        // resize(0) keeps the buffer's room for the next hop, where clear() would free it.
        headerText.resize(0);
        // Room for a crawl's headers that stays within the allocator's per-thread cache, which
        // takes blocks up to about 1 KB; larger ones cost a trip into its shared arena.
        headerText.reserve(720);
        headerNodes.clear();
        headerNodes.reserve(16);
        // Nodes hold the offset of their line until the buffer has stopped growing. A byte 0
        // inside a value ends that line for libcurl, as it did with curl_slist_append; it never
        // starts a line of its own.
        qsizetype lineStart = 0;
        const auto endLine = [this, &lineStart] {
            headerText.append('\0');
            headerNodes.push_back(curl_slist { reinterpret_cast<char*>(lineStart), nullptr });
            lineStart = headerText.size();
        };
        for (const auto& [name, value] : current.headers()) {
            // libcurl counts the body itself; a stale length from the caller would corrupt the
            // exchange.
            if (name.compare("Content-Length", Qt::CaseInsensitive) == 0 || name.isEmpty())
                continue;
            // "Name;" is libcurl's spelling of a header sent with an empty value.
            if (value.isEmpty())
                headerText.append(name).append(';');
            else
                headerText.append(name).append(": ").append(value);
            endLine();
        }
        // libcurl's own defaults, which the caller did not ask for.
        for (const char* header : { "Accept", "Expect", "Accept-Encoding" }) {
            if (!current.hasHeader(header)) {
                headerText.append(header).append(':');
                endLine();
            }
        }
        if (current.handlesCookies() && !current.hasHeader("Cookie")) {
            const QByteArray cookies = cookieJar().cookieHeaderFor(url);
            if (!cookies.isEmpty()) {
                headerText.append("Cookie: ").append(cookies);
                endLine();
            }
        }
        char* const text = headerText.data();
        for (std::size_t i = 0; i < headerNodes.size(); ++i) {
            headerNodes[i].data = text + reinterpret_cast<qsizetype>(headerNodes[i].data);
            headerNodes[i].next = i + 1 < headerNodes.size() ? &headerNodes[i + 1] : nullptr;
        }
        return headerNodes.empty() ? nullptr : headerNodes.data();
    }

    void startTransfer(const QUrl& url)
    {
        resetResponseState();
        if (!easy)
            easy = newEasyHandle();
        headerList = buildHeaderList(url);
        if (!easy) {
            fail(UrlError::withCode(UrlError::Unknown, current.url()));
            return;
        }

        // The time-out bounds connecting and each silence, never a download that keeps moving.
        // libcurl's low-speed check works on a speed it recomputes once a second and averages
        // over several, so it notices a silence late and can cut a steady download under a
        // short time-out; the progress callback measures the silence itself. The low-speed
        // check stays, with a margin, to end a server trickling less than a byte a second.
        const double timeout = UrlRequest::sanitisedTimeoutSeconds(current.timeoutSeconds());
        timeoutMs = static_cast<qint64>(std::ceil(timeout * 1000));
        lowSpeedSeconds = static_cast<long>(std::ceil(timeout)) + 5L;
        // The deadline cuts a body dripped slowly enough to pass the idle watch.
        deadlineMs = remainingDeadlineMs();
        if (deadlineMs <= 0) {
            fail(UrlError::withCode(UrlError::TimedOut, current.url()));
            return;
        }
        hopClock.start();
        lastActivityMs = 0;
        uploadedSoFar = 0;
        idleTimedOut = false;

        hopUrl = current.url();
        hopBodyLimit = current.maximumBodyBytes();
        hopCutsLongBody = current.cutsLongBody();
        // What a spare handle must not keep once this connection is gone (a user name and
        // password can ride in the URL).
        carriesSecrets = carriesSecrets || credential || !current.body().isEmpty() || hopUrl.contains(QLatin1Char('@'));
        inMulti = true;
        multi = &CurlMulti::instance();
        multi->add(easy, this);
    }

    // HTTP thread, before the handle joins the multi handle: every option of this hop, from what
    // startTransfer settled. The main thread changes none of it until the transfer is over.
    void configure(CURL* handle) override
    {
        // The handle may still hold the options of its last transfer, this connection's or
        // another's.
        curl_easy_reset(handle);
        CurlTransferOptions::applyCommon(handle, hopUrl.toUtf8());
        curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headerList);
        curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(deadlineMs));
        curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeoutMs));
        curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, lowSpeedSeconds);
        curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &Private::onProgress);
        curl_easy_setopt(handle, CURLOPT_XFERINFODATA, this);

        const bool trust = current.trustsInvalidCertificate() || trustServer.value_or(false);
        curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, trust ? 0L : 1L);
        curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, trust ? 0L : 2L);

        const QByteArray& method = current.method();
        if (method.isEmpty() || method == "GET") {
            curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
        } else if (method == "HEAD") {
            curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
        } else {
            if (method != "POST")
                curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, method.constData());
            if (method == "POST" || !current.body().isEmpty()) {
                curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(current.body().size()));
                curl_easy_setopt(handle, CURLOPT_COPYPOSTFIELDS, current.body().constData());
            }
        }

        if (credential) {
            long methods = CURLAUTH_ANY;
            if (credentialMethod == AuthenticationChallenge::Method::HttpBasic)
                methods = CURLAUTH_BASIC;
            else if (credentialMethod == AuthenticationChallenge::Method::HttpDigest)
                methods = CURLAUTH_DIGEST;
            curl_easy_setopt(handle, CURLOPT_HTTPAUTH, methods);
            const QByteArray user = credential->user.toUtf8();
            const QByteArray password = credential->password.toUtf8();
            curl_easy_setopt(handle, CURLOPT_USERNAME, user.constData());
            curl_easy_setopt(handle, CURLOPT_PASSWORD, password.constData());
        }

        curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &Private::onHeader);
        curl_easy_setopt(handle, CURLOPT_HEADERDATA, this);
        curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &Private::onBody);
        curl_easy_setopt(handle, CURLOPT_WRITEDATA, this);
    }

    void stopTransfer()
    {
        if (!inMulti)
            return;
        inMulti = false;
        if (CurlMulti* shared = CurlMulti::existingInstance())
            shared->remove(easy, this);
        dropInbox();
    }

    // HTTP thread.
    void transferDone(CURLcode result) override { stage(Event { Event::Kind::TransferDone, {}, {}, result }); }

    // --- Inside libcurl, on the HTTP thread: record only, never call the delegate --------------

    static int onProgress(void* data, curl_off_t, curl_off_t, curl_off_t, curl_off_t uploaded)
    {
        auto* self = static_cast<Private*>(data);
        if (uploaded != self->uploadedSoFar) {
            self->uploadedSoFar = uploaded;
            self->lastActivityMs = self->hopClock.elapsed();
            return 0;
        }
        if (self->hopClock.elapsed() - self->lastActivityMs < self->timeoutMs)
            return 0;
        self->idleTimedOut = true;
        return 1; // ends the transfer with CURLE_ABORTED_BY_CALLBACK
    }

    static size_t onHeader(char* buffer, size_t size, size_t count, void* data)
    {
        auto* self = static_cast<Private*>(data);
        const size_t length = size * count;
        self->lastActivityMs = self->hopClock.elapsed();
        // A view: only the name and value kept are copied.
        QByteArrayView line(buffer, static_cast<qsizetype>(length));
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);

        if (line.startsWith("HTTP/")) {
            // Each status line starts a new response: an interim 1xx, or the answer to a
            // request libcurl repeated by itself for Digest authentication.
            self->resetResponseState();
            const qsizetype space = line.indexOf(' ');
            self->statusCode = 0;
            if (space > 0) {
                qsizetype end = line.indexOf(' ', space + 1);
                if (end < 0)
                    end = line.size();
                self->statusCode = line.sliced(space + 1, end - space - 1).toInt();
            }
            return length;
        }
        if (self->headersComplete)
            return length; // trailers of a chunked body
        if (line.isEmpty()) {
            if (self->statusCode >= 200)
                self->headersEnded();
            return length;
        }
        if ((line.startsWith(' ') || line.startsWith('\t')) && !self->packedHeaders.isEmpty()) {
            // Obsolete line folding (RFC 9112 section 5.2): the line continues the last value.
            UrlResponse::continueLastHeader(self->packedHeaders, line.trimmed());
            return length;
        }
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            UrlResponse::appendHeader(
                self->packedHeaders, line.first(colon).trimmed(), line.sliced(colon + 1).trimmed());
        return length;
    }

    void headersEnded()
    {
        headersComplete = true;
        UrlResponse answer = UrlResponse::http(hopUrl, statusCode, std::exchange(packedHeaders, {}));
        const bool redirect = isRedirectStatus(statusCode) && answer.hasHeader(QStringLiteral("Location"));
        const bool challenge = statusCode == 401 && answer.hasHeader(QStringLiteral("WWW-Authenticate"));
        if (redirect || challenge) {
            holding = true;
            heldResponse = std::move(answer);
            return;
        }
        stage(Event { Event::Kind::Response, std::move(answer) });
    }

    static size_t onBody(char* buffer, size_t size, size_t count, void* data)
    {
        auto* self = static_cast<Private*>(data);
        const size_t length = size * count;
        self->lastActivityMs = self->hopClock.elapsed();
        if (self->holding) {
            if (self->heldBody.size() + static_cast<qsizetype>(length) > heldBodyLimit) {
                self->heldBodyCut = true;
                return 0; // ends the transfer with CURLE_WRITE_ERROR
            }
            self->heldBody.append(buffer, static_cast<qsizetype>(length));
            return length;
        }
        if (static_cast<qint64>(length) > self->hopBodyLimit - self->bodyBytes) {
            self->bodyTooLarge = true;
            const qint64 room = self->hopBodyLimit - self->bodyBytes;
            if (self->hopCutsLongBody && room > 0) {
                self->bodyBytes += room;
                self->stageData(buffer, static_cast<qsizetype>(room));
            }
            return 0; // ends the transfer with CURLE_WRITE_ERROR
        }
        self->bodyBytes += static_cast<qint64>(length);
        self->stageData(buffer, static_cast<qsizetype>(length));
        return length;
    }

    // --- Back in the event loop ------------------------------------------------------------------

    void transferEnded(CURLcode result)
    {
        if (idleTimedOut) {
            fail(UrlError::withCode(UrlError::TimedOut, current.url()));
            return;
        }
        if (bodyTooLarge) {
            if (current.cutsLongBody() && headersComplete)
                finish();
            else
                fail(tooLarge());
            return;
        }
        if (result != CURLE_OK && !(result == CURLE_WRITE_ERROR && heldBodyCut)) {
            fail(UrlError::fromCurlCode(result, current.url()));
            return;
        }
        if (holding && heldResponse) {
            UrlResponse answer = *heldResponse;
            storeCookies(answer);
            if (answer.statusCode() == 401)
                answerChallenge(answer);
            else
                followRedirect(answer);
            return;
        }
        if (!headersComplete) {
            fail(UrlError::withCode(UrlError::BadServerResponse, current.url()));
            return;
        }
        finish();
    }

    // The held 3xx or 401 becomes the response after all.
    void deliverHeld(const UrlResponse& answer)
    {
        response = answer;
        if (!notify([&] {
                if (delegate)
                    delegate->didReceiveResponse(q, answer);
            }))
            return;
        if (!heldBody.isEmpty()) {
            const QByteArray body = heldBody;
            if (!notify([&] {
                    if (delegate)
                        delegate->didReceiveData(q, body);
                }))
                return;
        }
        finish();
    }

    UrlRequest redirectProposal(int status, const QString& target) const
    {
        UrlRequest proposal = current;
        proposal.setUrl(target);
        proposal.removeHeader("Host");
        proposal.setAllowsFileUrls(false);
        const QByteArray method = proposal.method().toUpper();
        // RFC 9110 section 15.4: 301 and 302 turn a POST into a GET in practice, 303 turns every
        // method but HEAD into a GET; 307 and 308 repeat the request as it was.
        const bool becomesGet = (status == 303 && method != "GET" && method != "HEAD")
            || ((status == 301 || status == 302) && method == "POST");
        if (becomesGet) {
            proposal.setMethod("GET");
            proposal.setBody({});
            proposal.removeHeader("Content-Type");
            proposal.removeHeader("Content-Length");
        }
        if (!sameOrigin(QUrl(current.url()), QUrl(target))) {
            proposal.removeHeader("Authorization");
            proposal.removeHeader("Cookie");
        }
        return proposal;
    }

    void followRedirect(const UrlResponse& answer)
    {
        char* target = nullptr;
        curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &target);
        if (!target || !*target) {
            deliverHeld(answer);
            return;
        }
        if (++redirectCount > current.maximumRedirects()) {
            fail(UrlError::withCode(UrlError::TooManyRedirects, current.url()));
            return;
        }
        const UrlRequest proposal = redirectProposal(answer.statusCode(), QString::fromUtf8(target));
        std::optional<UrlRequest> next = proposal;
        if (!notify([&] {
                if (delegate)
                    next = delegate->willSendRequest(q, proposal, &answer);
            }))
            return;
        if (!next) {
            deliverHeld(answer);
            return;
        }
        current = std::move(*next);
        trustServer.reset();
        credential.reset();
        credentialFailures = 0;
        push(Event { Event::Kind::BeginHop });
    }

    void answerChallenge(const UrlResponse& answer)
    {
        const QUrl url(current.url());
        const ParsedChallenge parsed = parseChallenges(answer);
        AuthenticationChallenge challenge;
        challenge.method = parsed.method;
        challenge.protocol = url.scheme().toLower();
        challenge.host = url.host();
        challenge.port = url.port(defaultPort(url));
        challenge.realm = parsed.realm;
        challenge.previousFailureCount = credentialFailures;
        challenge.failureResponse = answer;

        ChallengeAnswer reply = ChallengeAnswer::performDefaultHandling();
        if (!notify([&] {
                if (delegate)
                    reply = delegate->didReceiveChallenge(q, challenge);
            }))
            return;
        switch (reply.disposition) {
        case ChallengeAnswer::Disposition::Cancel:
            cancelFromAnswer();
            return;
        case ChallengeAnswer::Disposition::UseCredential:
            if (reply.user.isEmpty() && reply.password.isEmpty())
                break;
            credential = reply;
            credentialMethod = parsed.method;
            ++credentialFailures;
            push(Event { Event::Kind::BeginHop });
            return;
        case ChallengeAnswer::Disposition::PerformDefaultHandling:
            break;
        }
        deliverHeld(answer);
    }

    // --- Local files ---------------------------------------------------------------------------

    void openFile(const QUrl& url)
    {
        const QString path = url.toLocalFile();
        const QFileInfo info(path);
        if (!info.exists()) {
            fail(UrlError::withCode(UrlError::FileDoesNotExist, current.url()));
            return;
        }
        if (info.isDir()) {
            fail(UrlError::withCode(UrlError::FileIsDirectory, current.url()));
            return;
        }
        // A device or a pipe may never end (or never answer the open): only regular files are read.
        if (!info.isFile()) {
            fail(UrlError::withCode(UrlError::FileIsNotRegular, current.url()));
            return;
        }
        file = std::make_unique<QFile>(path);
        if (!file->open(QIODevice::ReadOnly)) {
            fail(UrlError::withCode(UrlError::NoPermissionsToReadFile, current.url()));
            return;
        }
        const QString mimeType = QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchExtension).name();
        UrlResponse answer = UrlResponse::file(current.url(), mimeType, info.size());
        response = answer;
        if (!notify([&] {
                if (delegate)
                    delegate->didReceiveResponse(q, answer);
            }))
            return;
        filePiecePending = true;
    }

    void readFilePiece()
    {
        if (!file)
            return;
        const QByteArray piece = file->read(filePieceSize);
        fileBytes += piece.size();
        if (fileBytes > current.maximumBodyBytes()) {
            file.reset();
            fail(tooLarge());
            return;
        }
        if (piece.isEmpty()) {
            const bool failed = file->error() != QFileDevice::NoError;
            file.reset();
            if (failed)
                fail(UrlError::withCode(UrlError::NoPermissionsToReadFile, current.url()));
            else
                finish();
            return;
        }
        if (!notify([&] {
                if (delegate)
                    delegate->didReceiveData(q, piece);
            }))
            return;
        // One piece per pass keeps the event loop turning during a large file.
        filePiecePending = true;
    }
};

UrlConnection::UrlConnection(UrlRequest request, UrlConnectionDelegate* delegate, qint32 identifier, QObject* parent)
    : QObject(parent)
    , d(std::make_unique<Private>(this, std::move(request), delegate, identifier))
{
}

UrlConnection::~UrlConnection() { cancel(); }

void UrlConnection::start()
{
    assert(QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread()
        && "UrlConnection runs on the main thread");
    if (d->state != State::Idle)
        return;
    d->setState(State::Running);
    d->requestClock.start();
    if (!d->startAtOnce())
        d->push(Private::Event { Private::Event::Kind::BeginHop });
}

void UrlConnection::cancel()
{
    if (d->state == State::Idle || d->state == State::Running)
        d->setState(State::Cancelled);
    d->events.clear();
    d->filePiecePending = false;
    d->file.reset();
    d->stopTransfer();
}

void UrlConnection::runOnThisThread(const std::atomic<bool>* cancelFlag)
{
    using namespace std::chrono_literals;
    if (d->state != State::Idle)
        return;
    d->takeOwnThread();
    d->setState(State::Running);
    d->requestClock.start();
    if (!d->startAtOnce())
        d->push(Private::Event { Private::Event::Kind::BeginHop });
    while (d->state == State::Running) {
        d->deliver();
        if (d->state != State::Running)
            return;
        // A new hop queued by a callback is delivered on the next turn, without a wait.
        if (!d->events.empty() || d->filePiecePending)
            continue;
        if (cancelFlag && cancelFlag->load(std::memory_order_relaxed)) {
            cancel();
            return;
        }
        // The slice bounds how late a cancel is seen while the server sends nothing.
        d->waitForInbox(100ms);
    }
}

bool UrlConnection::bodyWasCut() const { return d->state == State::Finished && d->bodyTooLarge; }

UrlConnection::State UrlConnection::state() const { return d->state; }

qint32 UrlConnection::getIdentifier() const { return d->identifier; }

const UrlRequest& UrlConnection::originalRequest() const { return d->original; }

const UrlRequest& UrlConnection::currentRequest() const { return d->current; }

const std::optional<UrlResponse>& UrlConnection::response() const { return d->response; }

#include "moc_UrlConnection.cpp"
