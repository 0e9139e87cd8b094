#pragma once

#include <QString>

/// Our own fixed English reason phrases for HTTP status codes; they become status texts, so
/// they never depend on what a server wrote in its status line.
class HttpReasonPhrases {
public:
    /// The phrase registered for the code (RFC 9110 section 15 and the IANA status code
    /// registry); for an unregistered code, a generic phrase of its class ("Client Error"...),
    /// and "Unknown Status" outside 100 to 599.
    static QString forStatusCode(int code);
};
