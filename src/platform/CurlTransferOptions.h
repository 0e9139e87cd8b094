#pragma once

#include <QByteArray>

#include <curl/curl.h>

/// The options every HTTP transfer of the application sets on its easy handle (each goes through
/// UrlConnection on the shared multi handle, blocking fetches included), so all speak HTTP the
/// same way: http and https only, no redirect followed by libcurl itself (the connection follows
/// them hop by hop), never a proxy for loopback addresses, the URL sent exactly as given, bodies
/// decoded whatever encoding was asked for, HTTP/1.1, no signals.
namespace CurlTransferOptions {

/// Sets the options above and `url` (the wire form) on a handle fresh from curl_easy_init or
/// curl_easy_reset. The handle keeps its own copies of the strings.
void applyCommon(CURL* easy, const QByteArray& url);

/// Hosts that never go through a proxy: the loopback names, plus the user's "no_proxy" list.
const QByteArray& noProxyList();

}
