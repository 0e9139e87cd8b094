/*
 * Turns failure codes into errors with a fixed English text, and those into the program's general
 * error type. A libcurl result enters through `fromCurlCode`, which picks one of the codes and
 * leaves the wording to `withCode`; other failures can go to `withCode` directly. `toError` then
 * takes the coarse class from `kind` and adds the caller's detail to the text. A new code needs
 * its case in `withCode`, or it comes out as `Unknown`.
 */
#include "platform/UrlError.h"

#include <curl/curl.h>

UrlError UrlError::withCode(int code, const QString& failingUrl, qint64 limitBytes)
{
    QString text;
    switch (code) {
    case Cancelled:
        text = QStringLiteral("Cancelled");
        break;
    case BadUrl:
        text = QStringLiteral("Bad URL");
        break;
    case TimedOut:
        text = QStringLiteral("The request timed out");
        break;
    case UnsupportedUrl:
        text = QStringLiteral("Unsupported URL");
        break;
    case CannotFindHost:
        text = QStringLiteral("A server with the specified hostname could not be found");
        break;
    case CannotConnectToHost:
        text = QStringLiteral("Could not connect to the server");
        break;
    case NetworkConnectionLost:
        text = QStringLiteral("The network connection was lost");
        break;
    case TooManyRedirects:
        text = QStringLiteral("Too many HTTP redirects");
        break;
    case BadServerResponse:
        text = QStringLiteral("Bad server response");
        break;
    case CannotDecodeContentData:
        text = QStringLiteral("Cannot decode content data");
        break;
    case FileDoesNotExist:
        text = QStringLiteral("File does not exist");
        break;
    // The crawl compares this text as it stands: a folder is not a broken link.
    case FileIsDirectory:
        text = QStringLiteral("file is directory");
        break;
    case NoPermissionsToReadFile:
        text = QStringLiteral("No permission to read file");
        break;
    case DataLengthExceedsMaximum:
        // The limit is shown in units of 1024 * 1024 bytes with up to four significant digits and
        // no trailing zeros: 52428800 gives "50", 1572864 gives "1.5".
        text = QStringLiteral("Resource exceeds maximum size (%1 MB)")
                   .arg(QString::number(double(limitBytes) / (1024 * 1024), 'g', 4));
        break;
    case FileIsNotRegular:
        text = QStringLiteral("Not a regular file");
        break;
    case SecureConnectionFailed:
        text = QStringLiteral("An SSL error has occurred and a secure connection to the server cannot be made");
        break;
    case ServerCertificateUntrusted:
        text = QStringLiteral("The certificate for this server is invalid");
        break;
    default:
        // `Unknown` itself also lands here. The code is overwritten so that number and text agree:
        // -1006, which has no case, comes back as -1.
        code = Unknown;
        text = QStringLiteral("Unknown error");
        break;
    }
    return UrlError { code, text, failingUrl };
}

// Meant for a transfer that failed: CURLE_OK has no case of its own and would come out as
// `Unknown`.
UrlError UrlError::fromCurlCode(int curlCode, const QString& failingUrl)
{
    switch (static_cast<CURLcode>(curlCode)) {
    case CURLE_UNSUPPORTED_PROTOCOL:
        // libcurl also answers this for a reply that is not HTTP at all (HTTP/0.9 or noise);
        // for an http or https URL that is what it means.
        if (failingUrl.startsWith(QLatin1String("http:"), Qt::CaseInsensitive)
            || failingUrl.startsWith(QLatin1String("https:"), Qt::CaseInsensitive))
            return withCode(BadServerResponse, failingUrl);
        // Reached for other schemes, and also when the caller gave no URL, since an empty one
        // matches neither prefix.
        return withCode(UnsupportedUrl, failingUrl);
    case CURLE_URL_MALFORMAT:
        return withCode(BadUrl, failingUrl);
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return withCode(CannotFindHost, failingUrl);
    case CURLE_COULDNT_CONNECT:
        return withCode(CannotConnectToHost, failingUrl);
    case CURLE_OPERATION_TIMEDOUT:
        return withCode(TimedOut, failingUrl);
    // In this group the connection existed but broke off; CURLE_PARTIAL_FILE is a body that ended
    // short of its announced length.
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
        return withCode(NetworkConnectionLost, failingUrl);
    case CURLE_TOO_MANY_REDIRECTS:
        return withCode(TooManyRedirects, failingUrl);
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
        return withCode(BadServerResponse, failingUrl);
    case CURLE_BAD_CONTENT_ENCODING:
        return withCode(CannotDecodeContentData, failingUrl);
    // These two mean the server's certificate was judged and refused; the group below covers a TLS
    // setup that failed for other reasons, so callers can tell the cases apart.
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_ISSUER_ERROR:
        return withCode(ServerCertificateUntrusted, failingUrl);
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_INVALIDCERTSTATUS:
        return withCode(SecureConnectionFailed, failingUrl);
    // libcurl reports this when one of the program's own callbacks told it to stop, so it counts
    // as a cancel and not as a network failure.
    case CURLE_ABORTED_BY_CALLBACK:
        return withCode(Cancelled, failingUrl);
    default:
        return withCode(Unknown, failingUrl);
    }
}

ErrorKind UrlError::kind() const
{
    switch (code) {
    case Cancelled:
        return ErrorKind::Cancelled;
    case BadUrl:
        return ErrorKind::InvalidInput;
    case TimedOut:
        return ErrorKind::Timeout;
    case UnsupportedUrl:
        return ErrorKind::Unsupported;
    case FileDoesNotExist:
        return ErrorKind::NotFound;
    case FileIsDirectory:
    case FileIsNotRegular:
        return ErrorKind::InvalidInput;
    case NoPermissionsToReadFile:
        return ErrorKind::Io;
    case Unknown:
    case CannotFindHost:
    case CannotConnectToHost:
    case NetworkConnectionLost:
    case TooManyRedirects:
    case BadServerResponse:
    case CannotDecodeContentData:
    case DataLengthExceedsMaximum:
    case SecureConnectionFailed:
    case ServerCertificateUntrusted:
        // These codes share the class returned after the switch, as does a number that is not in
        // the list, because `code` is a plain int.
        break;
    }
    return ErrorKind::Network;
}

Error UrlError::toError(const QString& detail) const
{
    const QString trimmed = detail.trimmed();
    // A detail that is blank or only repeats the description would add nothing, so the parentheses
    // are left out.
    if (trimmed.isEmpty() || trimmed == description)
        return makeError(kind(), description);
    // Both texts go in with a single `arg` call, which replaces the markers in one pass; with two
    // chained calls a "%2" inside the description would be taken for a marker.
    return makeError(kind(), QStringLiteral("%1 (%2)").arg(description, trimmed));
}
