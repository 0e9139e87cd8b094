#pragma once

#include "platform/Result.h"

#include <QString>

/// Why a connection failed: a code the callers branch on and an English description that
/// becomes a status text.
struct UrlError {
    /// The codes callers test; the values are the conventional URL-loading error numbers.
    enum Code : int {
        Unknown = -1,
        Cancelled = -999,
        BadUrl = -1000,
        TimedOut = -1001,
        UnsupportedUrl = -1002,
        CannotFindHost = -1003,
        CannotConnectToHost = -1004,
        NetworkConnectionLost = -1005,
        TooManyRedirects = -1007,
        BadServerResponse = -1011,
        CannotDecodeContentData = -1016,
        FileDoesNotExist = -1100,
        FileIsDirectory = -1101,
        NoPermissionsToReadFile = -1102,
        DataLengthExceedsMaximum = -1103,
        /// A "file:" URL naming a device, a pipe or a socket.
        FileIsNotRegular = -1104,
        SecureConnectionFailed = -1200,
        ServerCertificateUntrusted = -1202,
    };

    int code = Unknown;
    QString description;
    /// The URL of the request that failed (the last hop's).
    QString failingUrl;

    /// The error with our fixed description of the code.
    /// `limitBytes` is the size limit that was passed, for DataLengthExceedsMaximum.
    static UrlError withCode(int code, const QString& failingUrl = {}, qint64 limitBytes = 0);
    /// The error for a failed libcurl transfer (a CURLcode): the one place libcurl's codes are
    /// translated.
    static UrlError fromCurlCode(int curlCode, const QString& failingUrl = {});

    /// The coarse class of the code, for callers that report through Result.
    ErrorKind kind() const;
    /// The error as a Result error: its kind, and its description followed by `detail` (say,
    /// libcurl's own words) in parentheses when there is one.
    Error toError(const QString& detail = {}) const;
};
