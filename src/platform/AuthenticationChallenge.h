#pragma once

#include "platform/UrlResponse.h"

#include <QString>

#include <optional>

/// A question a connection puts to its delegate before it goes on: whether to trust an https
/// server, or which credential to answer a 401 with.
struct AuthenticationChallenge {
    enum class Method {
        /// Asked once per https request, before connecting.
        ServerTrust,
        HttpBasic,
        HttpDigest,
        /// NTLM, Negotiate or a scheme we do not know by name.
        HttpOther,
    };

    Method method = Method::ServerTrust;
    /// "http" or "https".
    QString protocol;
    QString host;
    int port = 0;
    /// The realm of a 401 challenge; empty for server trust.
    QString realm;
    /// How many credentials this request has already sent and had refused.
    int previousFailureCount = 0;
    /// The 401 response that carried the challenge; none for server trust.
    std::optional<UrlResponse> failureResponse;
};

/// The delegate's answer to an `AuthenticationChallenge`.
struct ChallengeAnswer {
    enum class Disposition {
        /// Server trust: accept the server's certificate even when verification fails.
        /// 401: send the user name and password, for this request only (nothing is stored).
        UseCredential,
        /// Server trust: verify the certificate (unless the request trusts invalid ones).
        /// 401: go on without a credential, so the 401 arrives as the response.
        PerformDefaultHandling,
        /// End the connection: no further callback arrives.
        Cancel,
    };

    Disposition disposition = Disposition::PerformDefaultHandling;
    QString user;
    QString password;

    static ChallengeAnswer useCredential(QString user = {}, QString password = {})
    {
        return { Disposition::UseCredential, std::move(user), std::move(password) };
    }
    static ChallengeAnswer performDefaultHandling() { return { Disposition::PerformDefaultHandling, {}, {} }; }
    static ChallengeAnswer cancel() { return { Disposition::Cancel, {}, {} }; }
};
