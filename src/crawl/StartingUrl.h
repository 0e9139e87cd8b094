#pragma once

#include "model/UrlStrings.h"
#include "platform/Url.h"

#include <QString>

#include <optional>

/// How a typed starting URL becomes the URL a scan (or the cookie window) opens.
namespace StartingUrl {

/// Adds "http://" where the text names no scheme and turns an absolute path into a "file://"
/// URL (XML entities decoded, spaces as "%20"). `text` is expected trimmed.
QString normalise(const QString& text);

/// The URL of a normalised text, or of its IDNA / percent-encoded wire form when the text itself
/// does not parse; `compatibility` is how a scan maps its host names.
std::optional<Url> parse(
    const QString& normalised, UrlStrings::Compatibility compatibility = UrlStrings::Compatibility::Off);

/// `text` with the five XML character entities decoded.
QString decodeXmlEntities(QString text);

} // namespace StartingUrl
