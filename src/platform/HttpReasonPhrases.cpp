/*
 * Turns an HTTP status code into a fixed English phrase. A table built at compile time and ordered
 * by code is searched first, and a code without an entry gets a phrase chosen by its hundreds
 * digit. There is no mutable state and no failure result: any int, even a negative one, yields a
 * non-empty text.
 */
#include "platform/HttpReasonPhrases.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace {

struct Phrase {
    int code;
    const char* text;
};

// Sorted by code for the binary search below.
constexpr std::array phrases {
    Phrase { 100, "Continue" },
    Phrase { 101, "Switching Protocols" },
    Phrase { 102, "Processing" },
    Phrase { 103, "Early Hints" },
    Phrase { 200, "OK" },
    Phrase { 201, "Created" },
    Phrase { 202, "Accepted" },
    Phrase { 203, "Non-Authoritative Information" },
    Phrase { 204, "No Content" },
    Phrase { 205, "Reset Content" },
    Phrase { 206, "Partial Content" },
    Phrase { 207, "Multi-Status" },
    Phrase { 208, "Already Reported" },
    Phrase { 226, "IM Used" },
    Phrase { 300, "Multiple Choices" },
    Phrase { 301, "Moved Permanently" },
    Phrase { 302, "Found" },
    Phrase { 303, "See Other" },
    Phrase { 304, "Not Modified" },
    Phrase { 305, "Use Proxy" },
    Phrase { 307, "Temporary Redirect" },
    Phrase { 308, "Permanent Redirect" },
    Phrase { 400, "Bad Request" },
    Phrase { 401, "Unauthorized" },
    Phrase { 402, "Payment Required" },
    Phrase { 403, "Forbidden" },
    Phrase { 404, "Not Found" },
    Phrase { 405, "Method Not Allowed" },
    Phrase { 406, "Not Acceptable" },
    Phrase { 407, "Proxy Authentication Required" },
    Phrase { 408, "Request Timeout" },
    Phrase { 409, "Conflict" },
    Phrase { 410, "Gone" },
    Phrase { 411, "Length Required" },
    Phrase { 412, "Precondition Failed" },
    Phrase { 413, "Content Too Large" },
    Phrase { 414, "URI Too Long" },
    Phrase { 415, "Unsupported Media Type" },
    Phrase { 416, "Range Not Satisfiable" },
    Phrase { 417, "Expectation Failed" },
    Phrase { 418, "I'm a teapot" },
    Phrase { 421, "Misdirected Request" },
    Phrase { 422, "Unprocessable Content" },
    Phrase { 423, "Locked" },
    Phrase { 424, "Failed Dependency" },
    Phrase { 425, "Too Early" },
    Phrase { 426, "Upgrade Required" },
    Phrase { 428, "Precondition Required" },
    Phrase { 429, "Too Many Requests" },
    Phrase { 431, "Request Header Fields Too Large" },
    Phrase { 451, "Unavailable For Legal Reasons" },
    Phrase { 500, "Internal Server Error" },
    Phrase { 501, "Not Implemented" },
    Phrase { 502, "Bad Gateway" },
    Phrase { 503, "Service Unavailable" },
    Phrase { 504, "Gateway Timeout" },
    Phrase { 505, "HTTP Version Not Supported" },
    Phrase { 506, "Variant Also Negotiates" },
    Phrase { 507, "Insufficient Storage" },
    Phrase { 508, "Loop Detected" },
    Phrase { 510, "Not Extended" },
    Phrase { 511, "Network Authentication Required" },
};

// The lookup relies on this order, so an entry added in the wrong place stops the build instead of
// making codes unfindable at run time. The comparison is strict, which means two entries with the
// same code would still pass; the lookup would then use the first of them.
static_assert(
    std::is_sorted(phrases.begin(), phrases.end(), [](const Phrase& a, const Phrase& b) { return a.code < b.code; }));

}

QString HttpReasonPhrases::forStatusCode(int code)
{
    // Yields the first entry whose code is not below the one asked for, which need not be an exact
    // match: 306 lands on the entry for 307.
    const auto found = std::lower_bound(
        phrases.begin(), phrases.end(), code, [](const Phrase& phrase, int value) { return phrase.code < value; });
    // The end test has to come first, because a code above 511 leaves nothing to dereference.
    if (found != phrases.end() && found->code == code)
        return QString::fromLatin1(found->text);
    // Integer division gives the class: 306 becomes 3 and so "Redirection", 599 becomes 5 and so
    // "Server Error". Values such as 99, 600 or -1 give 0, 6 and 0, which fall to the default.
    switch (code / 100) {
    case 1:
        return QStringLiteral("Informational");
    case 2:
        return QStringLiteral("Success");
    case 3:
        return QStringLiteral("Redirection");
    case 4:
        return QStringLiteral("Client Error");
    case 5:
        return QStringLiteral("Server Error");
    default:
        return QStringLiteral("Unknown Status");
    }
}
