#include "TestSupport.h"

#include "platform/FetchSync.h"
#include "platform/UrlConnection.h"
#include "platform/UrlError.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <optional>

namespace {

class FailureRecorder : public UrlConnectionDelegate {
public:
    std::optional<UrlError> error;
    bool finished = false;
    void didReceiveResponse(UrlConnection*, const UrlResponse&) override { }
    void didReceiveData(UrlConnection*, const QByteArray&) override { }
    void didFinishLoading(UrlConnection*) override { finished = true; }
    void didFailWithError(UrlConnection*, const UrlError& failure) override { error = failure; }
};

}

// Each libcurl failure becomes one error code, and that code one Result kind, whichever path
// (the crawl's connection or the blocking fetch) met it.
TEST(UrlError, MapsCurlCodesToOneCodeAndKind)
{
    struct Case {
        CURLcode curl;
        const char* url;
        int code;
        ErrorKind kind;
    };
    const Case cases[] = {
        { CURLE_COULDNT_CONNECT, "http://a/", UrlError::CannotConnectToHost, ErrorKind::Network },
        { CURLE_COULDNT_RESOLVE_HOST, "http://a/", UrlError::CannotFindHost, ErrorKind::Network },
        { CURLE_OPERATION_TIMEDOUT, "http://a/", UrlError::TimedOut, ErrorKind::Timeout },
        { CURLE_URL_MALFORMAT, "http://a/", UrlError::BadUrl, ErrorKind::InvalidInput },
        { CURLE_ABORTED_BY_CALLBACK, "http://a/", UrlError::Cancelled, ErrorKind::Cancelled },
        // A reply that is not HTTP at all is a bad response for an http URL, not an unknown scheme.
        { CURLE_UNSUPPORTED_PROTOCOL, "http://a/", UrlError::BadServerResponse, ErrorKind::Network },
        { CURLE_UNSUPPORTED_PROTOCOL, "ftp://a/", UrlError::UnsupportedUrl, ErrorKind::Unsupported },
        { CURLE_RECV_ERROR, "http://a/", UrlError::NetworkConnectionLost, ErrorKind::Network },
        { CURLE_PEER_FAILED_VERIFICATION, "https://a/", UrlError::ServerCertificateUntrusted, ErrorKind::Network },
        { CURLE_SSL_CONNECT_ERROR, "https://a/", UrlError::SecureConnectionFailed, ErrorKind::Network },
        { CURLE_BAD_CONTENT_ENCODING, "http://a/", UrlError::CannotDecodeContentData, ErrorKind::Network },
        { CURLE_OUT_OF_MEMORY, "http://a/", UrlError::Unknown, ErrorKind::Network },
    };
    for (const Case& c : cases) {
        const UrlError error = UrlError::fromCurlCode(c.curl, QString::fromLatin1(c.url));
        EXPECT_EQ(error.code, c.code) << curl_easy_strerror(c.curl);
        EXPECT_EQ(error.kind(), c.kind) << curl_easy_strerror(c.curl);
        EXPECT_EQ(error.failingUrl, QString::fromLatin1(c.url));
        EXPECT_FALSE(error.description.isEmpty());
        const Error asResult = error.toError(QStringLiteral("libcurl's words"));
        EXPECT_EQ(asResult.kind, c.kind);
        EXPECT_EQ(asResult.message, error.description + QStringLiteral(" (libcurl's words)"));
    }
    EXPECT_EQ(UrlError::withCode(UrlError::TimedOut).toError().message, QStringLiteral("The request timed out"));
    EXPECT_EQ(UrlError::withCode(UrlError::FileDoesNotExist).kind(), ErrorKind::NotFound);
}

// A refused connection reads the same on both paths: the connection's code and description, and
// the blocking fetch's kind and message built from them.
TEST(UrlError, BothHttpPathsDescribeAFailureAlike)
{
    // Nothing listens on port 1 of the loopback address.
    const QString url = QStringLiteral("http://127.0.0.1:1/");
    FailureRecorder recorder;
    UrlRequest request(url);
    request.setTimeoutSeconds(10);
    UrlConnection connection(request, &recorder);
    connection.start();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return recorder.error || recorder.finished; }));
    ASSERT_TRUE(recorder.error.has_value());
    EXPECT_EQ(recorder.error->code, UrlError::CannotConnectToHost);

    FetchRequest fetch;
    fetch.url = url;
    fetch.timeoutSeconds = 10;
    const Result<FetchResponse> fetched = fetchSync(fetch);
    ASSERT_FALSE(fetched.ok());
    EXPECT_EQ(fetched.error().kind, recorder.error->kind());
    EXPECT_TRUE(fetched.error().message.startsWith(recorder.error->description))
        << fetched.error().message.toStdString();
}
