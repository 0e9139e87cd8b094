#pragma once

#include "platform/AuthenticationChallenge.h"
#include "platform/UrlError.h"
#include "platform/UrlRequest.h"
#include "platform/UrlResponse.h"

#include <QByteArray>

#include <optional>

class UrlConnection;

/// What a `UrlConnection` tells the object that started it.
///
/// Every callback runs on the main thread from the event loop, never from inside libcurl, so a
/// callback may cancel or delete the connection, start other connections, run a modal dialog or
/// make a synchronous fetch. Per connection they arrive in this order: `willSendRequest` once
/// per redirect, `didReceiveChallenge` for server trust (https) and for each 401 challenge,
/// `didReceiveResponse` once, `didReceiveData` per piece of body, then exactly one of
/// `didFinishLoading` and `didFailWithError`. After a cancel nothing more arrives.
///
/// The connection argument is never null when the connection calls; code that plays a
/// connection's part (delivering a page from elsewhere) may pass null.
class UrlConnectionDelegate {
public:
    virtual ~UrlConnectionDelegate() = default;

    /// A redirect: `request` is the proposed next request (Location resolved against the current
    /// URL; a POST answered with 301, 302 or 303 becomes a GET without body; "Host" removed;
    /// "Authorization" and "Cookie" removed when the host changes). Answer it, another request,
    /// or nothing to receive the redirect response itself as the response.
    virtual std::optional<UrlRequest> willSendRequest(
        UrlConnection* connection, const UrlRequest& request, const UrlResponse* redirectResponse)
    {
        (void)connection;
        (void)redirectResponse;
        return request;
    }

    /// Server trust or a 401 challenge; the default verifies certificates and sends no
    /// credential.
    virtual ChallengeAnswer didReceiveChallenge(UrlConnection* connection, const AuthenticationChallenge& challenge)
    {
        (void)connection;
        (void)challenge;
        return ChallengeAnswer::performDefaultHandling();
    }

    virtual void didReceiveResponse(UrlConnection* connection, const UrlResponse& response) = 0;
    /// One decoded piece of the body.
    virtual void didReceiveData(UrlConnection* connection, const QByteArray& data) = 0;
    virtual void didFinishLoading(UrlConnection* connection) = 0;
    virtual void didFailWithError(UrlConnection* connection, const UrlError& error) = 0;
};
