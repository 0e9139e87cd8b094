#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace Percent {

/// A set of ASCII characters left unescaped by encode(); every other character (all non-ASCII
/// included) is written as "%XX" escapes of its UTF-8 bytes. A bitmap, so copying and testing
/// are free.
class CharacterSet {
public:
    constexpr CharacterSet() = default;
    /// The set holding exactly the ASCII characters of `characters`.
    constexpr explicit CharacterSet(std::string_view characters)
    {
        for (char c : characters)
            insert(c);
    }

    constexpr bool contains(char32_t c) const { return c < 128 && (m_bits[c >> 6] >> (c & 63)) & 1u; }
    constexpr void insert(char c)
    {
        const auto u = static_cast<unsigned char>(c);
        if (u < 128)
            m_bits[u >> 6] |= std::uint64_t(1) << (u & 63);
    }
    /// This set with the characters of `characters` added.
    constexpr CharacterSet with(std::string_view characters) const
    {
        CharacterSet result = *this;
        for (char c : characters)
            result.insert(c);
        return result;
    }
    constexpr bool operator==(const CharacterSet&) const = default;

private:
    std::array<std::uint64_t, 2> m_bits {};
};

/// Characters left unescaped in a URL path.
const CharacterSet& pathAllowed();
/// RFC 3986 user information characters without ":" (letters, digits, "-._~", sub-delimiters).
const CharacterSet& userAllowed();
/// Same characters as userAllowed(): a ":" inside a password must be escaped too.
const CharacterSet& passwordAllowed();
/// Every character that may stand unescaped in some part of a URL except "[" and "]" (RFC 3986
/// unreserved and reserved characters): with encodeKeepingEscapes() this escapes just what a
/// strict URL parser refuses, leaving the structure ("/", "?", "#", "@", ":") as it is.
const CharacterSet& urlAllowed();
/// RFC 3986 fragment characters (unreserved, sub-delimiters, ":@/?") plus "%".
const CharacterSet& fragmentAllowed();

/// `text` with every character outside `allowed` replaced by "%" and two upper-case hex digits
/// per byte of its UTF-8 form.
QString encode(QStringView text, const CharacterSet& allowed);

/// Like encode(), but a "%" that begins an escape ("%" and two hex digits) is kept, so text that
/// is already partly escaped is not escaped twice; any other "%" becomes "%25".
QString encodeKeepingEscapes(QStringView text, const CharacterSet& allowed);

/// `text` with every "%" followed by two hex digits replaced by that byte, read as UTF-8.
/// A "%" without two hex digits after it stays as it is. No result when the bytes are not
/// valid UTF-8.
std::optional<QString> decode(const QString& text);

/// Whether `text` holds a "%" followed by two hex digits.
bool hasEscapes(QStringView text);

} // namespace Percent
