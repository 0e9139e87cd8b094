#pragma once

#include <QString>

#include <cstdint>

struct ModelSettings;

/// What a record's status says: a kind, the HTTP code where there is one and, where the text
/// carries one, the server's reason phrase or the transport error's description. The text is
/// made from these only to show, store or export it, and is exactly the text records always had.
class UrlStatus {
public:
    enum class Kind : std::uint8_t {
        None, ///< nothing stored yet; shows as ""
        Cleared, ///< emptied before a request; shows as ""
        Http, ///< "%i %@": the code and the reason phrase of the answer
        HeaderRefresh, ///< "%i header field refresh": the answer carried a Refresh header
        TransportError, ///< the description of the error; the code is the error's code
        NotChecked, ///< localised "Not checked": not to be requested
        DisallowedByRobots, ///< localised "Disallowed by robots.txt"
        MissingLinkUrl, ///< localised "missing link url": an empty or bare "#" link
        BadlyFormedUrl, ///< localised "badly formed url"
        TimedOut, ///< localised "The request timed out": no answer when the scan ended
        FileDoesntExist, ///< localised "file doesnt exist": only in a loaded scan
        RecurringRedirect, ///< "recurring redirect": an HTTP redirect to the page itself
        RecurringMetaRefresh, ///< localised "recurring redirect": a refresh loop in the page
        RecurringRefresh, ///< "recurring refresh": too many Refresh headers
        RedirectionToNowhere, ///< "redirection to nowhere"
        RequiresAuthentication, ///< "requires authentication"
        LinkedInBlocking, ///< "999 LinkedIn blocking automated testing"
        NotHttp, ///< "200 no error (not http)"
        CaseMayNotMatch, ///< "File exists, but case may not match"
        Soft404, ///< "404 'soft 404'"
        UserMarkedFixed, ///< "200 user marked fixed"
        ViewerReference, ///< "ZEVO zref": set by the page viewer's parser
        Text, ///< any other text, as restored from a scan file
    };
    static constexpr int kindCount = int(Kind::Text) + 1;

    UrlStatus() = default;
    /// A status that is its kind alone (not Http, HeaderRefresh, TransportError or Text).
    static UrlStatus of(Kind kind) { return UrlStatus(kind, 0, QString()); }
    static UrlStatus http(int code, const QString& reasonPhrase);
    static UrlStatus headerRefresh(int code) { return UrlStatus(Kind::HeaderRefresh, code, QString()); }
    static UrlStatus transportError(int code, const QString& description);
    /// The status a stored text stands for, so that `text()` gives it back unchanged: the scan-data
    /// loader's way in. A null text is None.
    static UrlStatus fromText(const QString& text);

    /// The status a record keeps as its parts.
    static UrlStatus fromParts(Kind kind, int code, QString detail) { return UrlStatus(kind, code, std::move(detail)); }

    Kind kind() const { return m_kind; }
    int code() const { return m_code; }
    /// The whole text of an Http status (code and reason phrase, pooled), the error description
    /// or the free text; empty for other kinds.
    const QString& detail() const { return m_detail; }

    /// The text shown, stored and exported; null for None.
    QString text() const;
    /// Whether the text is empty (or null).
    bool isEmpty() const
    {
        if (m_kind == Kind::TransportError || m_kind == Kind::Text)
            return m_detail.isEmpty();
        return m_kind == Kind::None || m_kind == Kind::Cleared;
    }
    /// The value of the text's first character as a digit; 0 when it is not one.
    int firstValue() const;
    /// The decimal value of the text's first three characters (leading digits only; 0 when none).
    int threeCharacterValue() const;

    /// The English text of a kind that has a fixed one, as written in the localisation table;
    /// null for kinds whose text is made from their data.
    static QString sourceText(Kind kind);
    /// Whether the fixed text of `kind` is shown in its localised form.
    static bool isLocalised(Kind kind);

    bool operator==(const UrlStatus&) const = default;

private:
    UrlStatus(Kind kind, int code, QString detail);

    QString m_detail;
    std::int16_t m_code = 0;
    Kind m_kind = Kind::None;
};
