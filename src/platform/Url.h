#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <optional>

/// A URL or relative reference that keeps its text exactly as written (RFC 3986, strict).
///
/// Parsing fails on what may not stand in a URL unescaped: spaces and control characters,
/// non-ASCII characters, the characters " < > \ ^ ` { | }, "[" and "]" outside an IP-literal
/// host, a second "#", and a "%" not followed by two hex digits. Nothing is normalised: host
/// case, escapes and dot segments stay as written, so absoluteString() answers the parsed text.
/// A cheap value: one implicitly shared QString plus the offsets of its components.
class Url {
public:
    /// The empty reference (for containers); parse() never answers it.
    Url() = default;

    /// The text as a URL or relative reference; no result when it is not well formed.
    static std::optional<Url> parse(const QString& text);

    /// What resolution does with a ".." segment that would climb above the root of the path.
    enum class ExcessParentSegments {
        Drop, ///< RFC 3986 section 5.2.4: "../../../g" against "http://a/b/c/d;p?q" gives "http://a/g"
        Keep, ///< the older resolvers' reading: "http://a/../g", so a caller can see that the link climbed too high
    };

    /// `reference` resolved against `base` (RFC 3986 section 5.2); no result when the
    /// reference does not parse. With no base, the reference as it parses.
    static std::optional<Url> resolve(const QString& reference, const std::optional<Url>& base,
        ExcessParentSegments excess = ExcessParentSegments::Drop);

    /// `reference` resolved against this URL as base (RFC 3986 section 5.2).
    std::optional<Url> resolved(
        const QString& reference, ExcessParentSegments excess = ExcessParentSegments::Drop) const;
    /// The already parsed `reference` resolved against this URL as base.
    Url resolved(const Url& reference, ExcessParentSegments excess = ExcessParentSegments::Drop) const;

    /// The whole text: as written for a parsed URL, recomposed (section 5.3) for a resolved one.
    const QString& absoluteString() const { return m_text; }
    /// Whether the text begins with a scheme (an absolute URL rather than a relative reference).
    bool isAbsolute() const { return has(Scheme); }

    bool hasScheme() const { return has(Scheme); }
    /// Whether "//" and an authority (possibly empty) follow the scheme.
    bool hasAuthority() const { return has(Host); }
    bool hasUser() const { return has(User); }
    bool hasPassword() const { return has(Password); }
    bool hasPort() const { return has(Port); }
    bool hasQuery() const { return has(Query); }
    bool hasFragment() const { return has(Fragment); }

    /// Without the ":"; as written (not lower-cased).
    QString scheme() const { return component(Scheme); }
    /// The user name of the user information, still percent-encoded.
    QString user() const { return component(User); }
    /// The password of the user information, still percent-encoded.
    QString password() const { return component(Password); }
    /// The host as written: a registered name, an IPv4 address, or an IP literal with its
    /// square brackets; without user information and port.
    QString host() const { return component(Host); }
    /// The port; no result when the URL names none (or only ":" with no digits).
    std::optional<int> port() const;
    /// The path as written, still percent-encoded; may be empty.
    QString path() const { return component(Path); }
    /// Without the "?".
    QString query() const { return component(Query); }
    /// Without the "#".
    QString fragment() const { return component(Fragment); }

    /// Allocation-free views of the same components (empty when absent).
    QStringView schemeView() const { return view(Scheme); }
    QStringView hostView() const { return view(Host); }
    QStringView pathView() const { return view(Path); }
    QStringView queryView() const { return view(Query); }
    QStringView fragmentView() const { return view(Fragment); }

    /// This URL without its fragment (and without the "#").
    Url withoutFragment() const;

    /// Texts compared exactly, as written.
    friend bool operator==(const Url& a, const Url& b) { return a.m_text == b.m_text; }

    /// Whether this is the default-constructed empty reference.
    bool isEmpty() const { return m_text.isEmpty(); }

private:
    enum Part : std::uint8_t { Scheme, User, Password, Host, Port, Path, Query, Fragment, PartCount };
    struct Span {
        std::int32_t start = 0;
        std::int32_t length = -1; // -1: absent
    };

    bool has(Part part) const { return m_spans[part].length >= 0; }
    QString component(Part part) const;
    QStringView view(Part part) const;
    QStringView authorityView() const;

    QString m_text;
    std::array<Span, PartCount> m_spans {};
};
