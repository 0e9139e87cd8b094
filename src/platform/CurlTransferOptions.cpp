#include "platform/CurlTransferOptions.h"

namespace CurlTransferOptions {

const QByteArray& noProxyList()
{
    static const QByteArray list = [] {
        QByteArray hosts = "127.0.0.1,localhost,::1";
        for (const char* variable : { "no_proxy", "NO_PROXY" }) {
            const QByteArray user = qgetenv(variable).trimmed();
            if (!user.isEmpty())
                return user == "*" ? user : hosts + ',' + user;
        }
        return hosts;
    }();
    return list;
}

void applyCommon(CURL* easy, const QByteArray& url)
{
    curl_easy_setopt(easy, CURLOPT_URL, url.constData());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    // The resolver must not raise signals in a process with threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    // A proxy from the environment must never see loopback traffic (local test servers, local
    // sites); the user's own exceptions still hold.
    curl_easy_setopt(easy, CURLOPT_NOPROXY, noProxyList().constData());
    curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    // The URL asked for is exactly the URL given: a link that climbs above the root ("/../")
    // must get the answer for its own URL, not for another page whose links would climb again,
    // level after level.
    curl_easy_setopt(easy, CURLOPT_PATH_AS_IS, 1L);
    // Decoding is switched on for every encoding libcurl knows; which encodings are asked for is
    // the request's own "Accept-Encoding" header (or none).
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
}

}
