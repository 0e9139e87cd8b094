#pragma once

#include <QString>
#include <QStringView>

#include <optional>
#include <string>

/// Host names between their Unicode and their ASCII ("xn--") forms, label by label through
/// RFC 3492 Punycode. Deliberately not the full IDNA2008 profile: labels are case-mapped but
/// never rejected, so the crawl can still request (and report) whatever a page links to.
namespace Idna {

/// Whether Unicode normalisation form KC is applied to the text before it is encoded.
enum class CompatibilityMapping { Off, On };

/// The Unicode code points of `text`; a lone surrogate becomes U+FFFD.
std::u32string codePoints(QStringView text);

/// `text` without the characters RFC 3454 table B.1 maps to nothing (soft hyphen, zero-width
/// joiners, variation selectors, byte order mark...).
QString deleteIgnoredCharacters(const QString& text);

/// RFC 3492 encoding of `text` (ignored characters deleted first); no result on overflow.
std::optional<QString> punycodeEncode(QStringView text);

/// RFC 3492 decoding of `text` (the part after "xn--"); no result on bad input or overflow.
std::optional<QString> punycodeDecode(QStringView text);

/// The host name (or e-mail address) with every non-ASCII label lower-cased and written in
/// its "xn--" form; ASCII labels and the "." / "@" separators are kept as written.
QString toAscii(const QString& host, CompatibilityMapping mapping = CompatibilityMapping::Off);

/// The host name with every "xn--" label decoded; a label that does not decode stays as written.
QString toUnicode(const QString& host);

} // namespace Idna
