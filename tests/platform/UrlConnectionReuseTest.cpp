/*
 * Checks that a connection's state does not leak into the next one. Each round sends a heavily
 * dressed request, which ends with an accepted credential, and then a bare one to another path;
 * the server's own record of the bare request is compared with what a fresh handle would send. The
 * rounds run strictly one after another, so the last recorded request is the bare one.
 */
#include "ScriptedHttpServer.h"
#include "TestSupport.h"

#include "platform/UrlConnection.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Counts endings of either kind, since runToEnd() only needs to know that the request is over.
class Ending : public UrlConnectionDelegate {
public:
    int endings = 0;
    ChallengeAnswer didReceiveChallenge(UrlConnection*, const AuthenticationChallenge& challenge) override
    {
        if (challenge.method == AuthenticationChallenge::Method::ServerTrust)
            return ChallengeAnswer::performDefaultHandling();
        return ChallengeAnswer::useCredential("ann", "secret");
    }
    void didReceiveResponse(UrlConnection*, const UrlResponse&) override { }
    void didReceiveData(UrlConnection*, const QByteArray&) override { }
    void didFinishLoading(UrlConnection*) override { ++endings; }
    void didFailWithError(UrlConnection*, const UrlError&) override { ++endings; }
};

// The delegate is declared before the connection, so it is destroyed after it. A failed ASSERT
// here leaves this helper only; the calling test goes on.
void runToEnd(const UrlRequest& request)
{
    Ending ending;
    auto connection = std::make_unique<UrlConnection>(request, &ending);
    connection->start();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return ending.endings > 0; }));
}

}

// Libcurl handles are kept for later requests: nothing of a finished request (method, body,
// headers, credential) may reach the next one sent on a recycled handle.
TEST(UrlConnectionReuse, NextRequestCarriesNothingOfTheLast)
{
    ScriptedHttpServer server;
    server.route("/private", [](auto& exchange) {
        if (exchange.request.header("Authorization") == "Basic " + QByteArray("ann:secret").toBase64())
            exchange.respond(200, {}, "welcome");
        else
            exchange.respond(401, { { "WWW-Authenticate", "Basic realm=\"Staff\"" } }, "who are you");
    });
    server.route("/plain", [](auto& exchange) { exchange.respond(200, {}, "ok"); });
    ASSERT_TRUE(server.start());

    // More requests than handles are kept, so recycled and new handles both take turns.
    for (int round = 0; round < 70; ++round) {
        UrlRequest loaded(server.url("/private"));
        loaded.setMethod("PUT");
        loaded.setBody("payload");
        loaded.setHeader("X-Trace", "a");
        loaded.setHeader("User-Agent", "Loaded/1");
        loaded.setTimeoutSeconds(5);
        runToEnd(loaded);

        UrlRequest plain(server.url("/plain"));
        runToEnd(plain);

        const ScriptedHttpServer::Request last = server.requests().last();
        ASSERT_EQ(last.path, "/plain");
        EXPECT_EQ(last.method, "GET") << "round " << round;
        EXPECT_TRUE(last.body.isEmpty()) << "round " << round;
        // Host is the sole header a bare request may carry: an X-Trace, User-Agent or
        // Authorization left from the loaded request would make the lists differ.
        const QList<QPair<QByteArray, QByteArray>> expected { { "Host",
            "127.0.0.1:" + QByteArray::number(server.port()) } };
        ASSERT_EQ(last.headers, expected) << "round " << round << "\n" << last.head.constData();
    }
    // Each round costs two requests, a 401 and its repeat with the credential: 70 * 2 = 140. Fewer
    // would mean that a credential had survived on a handle.
    EXPECT_EQ(server.requestCount("/private"), 140) << "every loaded request needed its own challenge";
}
