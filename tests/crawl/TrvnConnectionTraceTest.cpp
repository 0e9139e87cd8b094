#include "TestSupport.h"

#include "crawl/TrvnConnectionTrace.h"
#include "model/KstvScanStore.h"
#include "platform/Defaults.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace {

/// A local server: "/r<N>" redirects N times, "/meta<N>" meta-refreshes N times, "/self"
/// refreshes to itself, "/img" is an image, "/big" a page of 600,000 bytes, "/cookie" sets a cookie.
class TraceServer {
public:
    TraceServer()
    {
        static const char* script = R"PY(
import http.server
class H(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    def log_message(self, *a): pass
    def reply(self, code, body, kind="text/html", extra=()):
        self.send_response(code)
        self.send_header("Content-Type", kind)
        for k, v in extra: self.send_header(k, v)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
    def do_GET(self):
        p = self.path
        if p.startswith("/r") and int(p[2:]) > 0:
            self.reply(302, b"", extra=[("Location", "/r%d" % (int(p[2:]) - 1))])
        elif p.startswith("/meta") and int(p[5:]) > 0:
            self.reply(200, b'<html><head><meta http-equiv="refresh" content="0; url=/meta%d"></head></html>' % (int(p[5:]) - 1))
        elif p == "/self":
            self.reply(200, b'<html><head><meta http-equiv="refresh" content="0; url=/self"></head></html>')
        elif p == "/img":
            self.reply(200, b"\x89PNG" * 100, "image/png")
        elif p == "/big":
            self.reply(200, b"<html>" + b"x" * 599994)
        elif p == "/cookie":
            self.reply(200, b'<a href="/other">o</a>', extra=[("Set-Cookie", "session=topsecret")])
        else:
            self.reply(200, b'<html><body><a href="/other">o</a></body></html>')
s = http.server.ThreadingHTTPServer(("127.0.0.1", 0), H)
print("port %d" % s.server_address[1], flush=True)
s.serve_forever()
)PY";
        m_process.start(
            QStringLiteral("python3"), { QStringLiteral("-u"), QStringLiteral("-c"), QString::fromLatin1(script) });
        QByteArray out;
        TestSupport::waitUntil([&] {
            out += m_process.readAllStandardOutput();
            return out.contains('\n');
        });
        m_port = out.mid(out.indexOf("port ") + 5).trimmed().toInt();
    }
    ~TraceServer()
    {
        m_process.terminate();
        m_process.waitForFinished(3000);
    }
    QString url(const char* path, const char* user = nullptr) const
    {
        return QStringLiteral("http://") + QLatin1String(user ? user : "") + QStringLiteral("127.0.0.1:%1").arg(m_port)
            + QLatin1String(path);
    }

private:
    QProcess m_process;
    int m_port = 0;
};

class TraceTest : public ::testing::Test {
protected:
    /// Traces `url` until its requests have ended; answers the trace text.
    QString traceOf(const QString& url)
    {
        KstvUrl* record = store.createUrl();
        record->setLinkUrlTrimQuery(url, false);
        trace = std::make_unique<TrvnConnectionTrace>(defaults.string(QStringLiteral("userAgentString")));
        trace->setTv([this](const QString& text) { shown = text; });
        trace->sendAsyncServerRequest(record);
        TestSupport::waitUntil([this] { return !trace->isRunning(); });
        // A meta refresh starts the next request from the finish callback.
        TestSupport::waitUntil([this] { return !trace->isRunning(); });
        return trace->trace();
    }

    TraceServer server;
    Defaults defaults;
    KstvScanStore store;
    std::unique_ptr<TrvnConnectionTrace> trace;
    QString shown;
};

} // namespace

// Redirects are traced hop by hop before the final response; the page's links are not followed.
TEST_F(TraceTest, RedirectsThenResponse)
{
    const QString text = traceOf(server.url("/r2"));
    EXPECT_TRUE(text.startsWith(QStringLiteral("getting server response for ") + server.url("/r2")))
        << qPrintable(text);
    EXPECT_EQ(text.count(QStringLiteral("received redirect to ")), 2) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("status code: 302 ")));
    EXPECT_TRUE(text.contains(QStringLiteral("received response - status code: 200")));
    EXPECT_TRUE(text.contains(QStringLiteral("received 48 bytes, total 48 bytes")));
    EXPECT_FALSE(text.contains(QStringLiteral("/other")));
    EXPECT_EQ(shown, text) << "every entry is shown";
}

// Meta refreshes are followed up to 20 times; one to the page itself is not followed.
TEST_F(TraceTest, MetaRefreshes)
{
    const QString chain = traceOf(server.url("/meta3"));
    EXPECT_EQ(chain.count(QStringLiteral("meta http refresh to: ")), 3) << qPrintable(chain);

    const QString looping = traceOf(server.url("/meta30"));
    EXPECT_EQ(looping.count(QStringLiteral("meta http refresh to: ")), 20);
    EXPECT_TRUE(looping.endsWith(QStringLiteral("recurring redirect"))) << qPrintable(looping.right(200));

    const QString self = traceOf(server.url("/self"));
    EXPECT_FALSE(self.contains(QStringLiteral("meta http refresh")));
}

// Images end with the response: no data lines.
TEST_F(TraceTest, ImagesEndWithTheResponse)
{
    const QString text = traceOf(server.url("/img"));
    EXPECT_TRUE(text.contains(QStringLiteral("\"Content-Type\" = \"image/png\";")));
    EXPECT_FALSE(text.contains(QStringLiteral("received 4")));
}

// Neither a URL's password nor a cookie value appears in the trace.
TEST_F(TraceTest, NoSecretsInTheTrace)
{
    const QString text = traceOf(server.url("/cookie", "user:hunter2@"));
    EXPECT_FALSE(text.contains(QStringLiteral("hunter2"))) << qPrintable(text);
    EXPECT_FALSE(text.contains(QStringLiteral("topsecret"))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("\"Set-Cookie\" = \"***\";"))) << qPrintable(text);
}

// The source is shown once, each body cut to its first 500,000 bytes.
TEST_F(TraceTest, SourceDisplay)
{
    traceOf(server.url("/big"));
    const qsizetype before = trace->trace().size();
    trace->displayCode();
    const qsizetype once = trace->trace().size();
    EXPECT_EQ(once - before, 1 + TrvnConnectionTrace::maximumSourceBytes);
    trace->displayCode();
    EXPECT_EQ(trace->trace().size(), once);
}

// The scan holding the traced record is thrown away while the trace runs: the trace no longer
// hands the record out and still follows the page's refreshes to their end from what it took at
// the start.
TEST_F(TraceTest, RecordOfAThrownAwayScan)
{
    KstvUrl* record = store.createUrl();
    record->setLinkUrlTrimQuery(server.url("/meta3"), false);
    trace = std::make_unique<TrvnConnectionTrace>(defaults.string(QStringLiteral("userAgentString")));
    trace->sendAsyncServerRequest(record, store.generation());
    EXPECT_EQ(trace->lcurl(), record);
    store.clear();
    EXPECT_EQ(trace->lcurl(), nullptr);
    ASSERT_TRUE(TestSupport::waitUntil(
        [this] { return trace->trace().contains(QLatin1String("/meta0")) && !trace->isRunning(); }));
    EXPECT_EQ(trace->trace().count(QStringLiteral("meta http refresh to: ")), 3) << qPrintable(trace->trace());
}
