#pragma once

#include "platform/Percent.h"
#include "platform/Url.h"

#include <QString>
#include <QStringView>
#include <QUrl>

#include <optional>
#include <vector>

/// URL texts between the form people write (Unicode hosts, unescaped paths), the wire form
/// (ASCII hosts, percent-encoded paths) and back for display. Pure functions of their input; the
/// compatibility mapping is the caller's choice (a scan's `compatibilityMapping`, or a window's
/// display preference), off unless asked for.
namespace UrlStrings {

/// Whether normal form KC is applied first.
enum class Compatibility { Off, On };

/// The choice that a compatibility-mapping setting makes.
constexpr Compatibility compatibilityFor(bool mapping) { return mapping ? Compatibility::On : Compatibility::Off; }

/// Whether the display form shows a password of the URL or masks it as "***".
enum class PasswordDisplay { Masked, Shown };

/// A URL split into the pieces the wire and display forms are rebuilt from.
struct UrlParts {
    QString scheme; ///< before the first ":" that precedes any "/"; may be empty
    QString delim; ///< the run of ":" and "/" after the scheme; may be empty
    QString host; ///< port included, user information excluded; may be empty
    QString path; ///< up to the first "#", query included; may be empty
    std::optional<QString> username; ///< only when the host part held "@"
    std::optional<QString> password; ///< only when the user information held ":"
    std::optional<QString> fragment; ///< only when text followed a "#"
    bool operator==(const UrlParts&) const = default;
};

/// The code points of `text` as 32-bit values; their count is the vector's size.
std::vector<char32_t> longCharactersWithCount(QStringView text);
QString stringByDeletingIgnoredCharacters(const QString& text);
/// Punycode of `text`; no result on overflow.
std::optional<QString> punycodeEncodedString(const QString& text);
/// `text` (the part after "xn--") decoded from Punycode; no result on bad input or overflow.
std::optional<QString> punycodeDecodedString(const QString& text);
/// The host name (or e-mail address) with every non-ASCII label in its "xn--" form.
QString IDNAEncodedString(const QString& host, Compatibility compatibility = Compatibility::Off);
/// The host name with every "xn--" label decoded; labels that do not decode stay as written.
QString IDNADecodedString(const QString& host);

UrlParts URLParts(const QString& url, Compatibility compatibility = Compatibility::Off);
/// `text` percent-encoded for a URL path with query (existing escapes and "?" survive).
QString encodedPath(QStringView text);
/// The whole URL in wire form: ASCII host, escaped user information, path, query, fragment.
QString encodedURLString(const QString& url, Compatibility compatibility = Compatibility::Off);
/// `url` as an address a browser can open: as written when it parses with a scheme, else in wire
/// form; invalid when neither does.
QUrl addressToOpen(const QString& url);
/// The whole URL in display form: Unicode host, unescaped path; a password shows as "***".
QString decodedURLString(const QString& url, PasswordDisplay passwordDisplay = PasswordDisplay::Masked,
    Compatibility compatibility = Compatibility::Off);
/// The display form rebuilt from split pieces (what `decodedURLString` does for any text it
/// cannot prove to be shown as written).
QString decodedURLStringFromParts(const UrlParts& parts, PasswordDisplay passwordDisplay);
/// Whether the display form of `url` is certainly `url` itself: printable ASCII with no escape,
/// no user information, no "xn--" label and no empty fragment. Most links of a page are.
bool displaysAsWritten(QStringView url);
/// The text after the last dot of a path's last segment, final "/"s disregarded; empty when that
/// segment has no dot or only a leading one.
QStringView pathExtension(QStringView path);
/// `pathExtension` of the path of a plain "http" or "https" URL, read without parsing: printable
/// ASCII with a host of letters, digits, dots and dashes (and a port), a path of at least one
/// segment after it, and no escape, backslash, empty segment or segment starting with a dot.
/// Nothing for any other URL, which needs the parser; where it answers, the parser's path gives
/// the same.
std::optional<QStringView> plainPathExtension(QStringView url);
/// `text` with its percent escapes decoded; no result when the bytes are not valid UTF-8.
std::optional<QString> qbStringByRemovingPercentEncoding(const QString& text);
QString qbStringByAddingPercentEncodingWithAllowedCharacters(QStringView text, const Percent::CharacterSet& allowed);
/// The characters left unescaped in a URL path.
const Percent::CharacterSet& qbURLPathAllowedCharacterSet();

/// A URL made from the wire form of `text`; no result when even that does not parse.
std::optional<Url> URLWithUnicodeString(const QString& text);
/// The display form of the URL's absolute string.
QString decodedURLString(const Url& url, PasswordDisplay passwordDisplay = PasswordDisplay::Masked);

/// `url` with the dot segments of its path removed, as a server does before it looks the path up:
/// ".." segments that find nothing left to remove are dropped (`Drop`) or kept at the start of the
/// path (`Keep`), and an escaped dot ("%2E") counts as a dot.
Url withoutDotSegments(const Url& url, Url::ExcessParentSegments excess);
/// Whether the path of `url` climbs above the root: a ".." segment finds no segment to remove.
bool climbsAboveRoot(const Url& url);

} // namespace UrlStrings
