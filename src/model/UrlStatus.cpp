/*
 * Converts a status between its text and a compact kind, code and detail, so that most questions
 * about its leading digits need no parsing. fromText() tries the fixed texts first, then a
 * three-digit code with a reason, and keeps anything else word for word. text() goes the other
 * way, from the detail, the code or the table of fixed texts. Texts that vary are interned in
 * KstvTextPool when the status is made.
 */
#include "model/UrlStatus.h"

#include "model/CommonFunctions.h"
#include "model/KstvTextPool.h"
#include "platform/Localiser.h"
#include "platform/UrlError.h"

#include <array>

namespace {

struct FixedText {
    UrlStatus::Kind kind;
    const char* english;
    bool localised;
};

// The texts records have always stored for these kinds, and whether they were localised when
// stored; "recurring redirect" was stored both ways, so it is two kinds.
constexpr FixedText fixedTexts[] = {
    { UrlStatus::Kind::NotChecked, "Not checked", true },
    { UrlStatus::Kind::DisallowedByRobots, "Disallowed by robots.txt", true },
    { UrlStatus::Kind::MissingLinkUrl, "missing link url", true },
    { UrlStatus::Kind::BadlyFormedUrl, "badly formed url", true },
    { UrlStatus::Kind::TimedOut, "The request timed out", true },
    { UrlStatus::Kind::FileDoesntExist, "file doesnt exist", true },
    { UrlStatus::Kind::RecurringRedirect, "recurring redirect", false },
    { UrlStatus::Kind::RecurringMetaRefresh, "recurring redirect", true },
    { UrlStatus::Kind::RecurringRefresh, "recurring refresh", false },
    { UrlStatus::Kind::RedirectionToNowhere, "redirection to nowhere", false },
    { UrlStatus::Kind::RequiresAuthentication, "requires authentication", false },
    { UrlStatus::Kind::LinkedInBlocking, "999 LinkedIn blocking automated testing", false },
    { UrlStatus::Kind::NotHttp, "200 no error (not http)", false },
    { UrlStatus::Kind::CaseMayNotMatch, "File exists, but case may not match", false },
    { UrlStatus::Kind::Soft404, "404 'soft 404'", false },
    { UrlStatus::Kind::UserMarkedFixed, "200 user marked fixed", false },
    { UrlStatus::Kind::ViewerReference, "ZEVO zref", false },
};

// Answers null for kinds that have no fixed text, such as Http or Text. text() uses the result
// unchecked after its switch, so a new kind needs either a row in the table or a case there.
const FixedText* fixedText(UrlStatus::Kind kind)
{
    for (const FixedText& entry : fixedTexts) {
        if (entry.kind == kind)
            return &entry;
    }
    return nullptr;
}

constexpr QLatin1String headerRefreshSuffix(" header field refresh");

// The fixed texts name no code, so the first value of their text is known from the kind.
int fixedFirstValue(UrlStatus::Kind kind)
{
    switch (kind) {
    case UrlStatus::Kind::LinkedInBlocking:
        return 9;
    case UrlStatus::Kind::NotHttp:
    case UrlStatus::Kind::UserMarkedFixed:
        return 2;
    case UrlStatus::Kind::Soft404:
        return 4;
    default:
        return 0;
    }
}

}

UrlStatus::UrlStatus(Kind kind, int code, QString detail)
    : m_detail(std::move(detail))
    , m_code(std::int16_t(code))
    , m_kind(kind)
{
}

UrlStatus UrlStatus::http(int code, const QString& reasonPhrase)
{
    // The whole text is pooled once here: millions of records share a few dozen, and reading
    // one (every paint, sort and export) then copies nothing.
    return UrlStatus(Kind::Http, code, KstvTextPool::intern(QString::number(code) + QLatin1Char(' ') + reasonPhrase));
}

UrlStatus UrlStatus::transportError(int code, const QString& description)
{
    return UrlStatus(
        Kind::TransportError, code, KstvTextPool::intern(description.isNull() ? QStringLiteral("") : description));
}

UrlStatus UrlStatus::fromText(const QString& text)
{
    // Null and empty stay apart: null becomes None, which KstvUrl::setStatus() ignores, while
    // empty becomes Cleared, which it stores.
    if (text.isNull())
        return UrlStatus();
    if (text.isEmpty())
        return of(Kind::Cleared);
    // This must come before the code pattern below, which would turn "404 'soft 404'" into an
    // ordinary 404 answer. Localised entries are compared in their localised form. The first match
    // wins, so "recurring redirect" becomes RecurringRedirect, and RecurringMetaRefresh is found
    // only where its localised text differs.
    for (const FixedText& entry : fixedTexts) {
        if (text == of(entry.kind).text())
            return of(entry.kind);
    }
    if (text == QLatin1String("file is directory"))
        return transportError(UrlError::FileIsDirectory, text);
    // "%i %@" with a three-digit code: what an answer's code and reason phrase make.
    const auto digit = [&text](qsizetype at, char16_t lowest) {
        return text.at(at).unicode() >= lowest && text.at(at).unicode() <= u'9';
    };
    // The size is tested first so that the character reads stay in range. "404 Not Found" gives
    // code 404 and reason "Not Found"; a bare "404" or a text starting with "099 " falls through
    // to Text.
    if (text.size() >= 4 && digit(0, u'1') && digit(1, u'0') && digit(2, u'0') && text.at(3) == QLatin1Char(' ')) {
        const int code = QStringView(text).left(3).toInt();
        const QString reason = text.mid(4);
        // "301 header field refresh" becomes a HeaderRefresh with code 301, and text() puts the
        // same words together again. The suffix constant begins with a space, which the reason cut
        // out here no longer has.
        if (reason == QLatin1String("header field refresh"))
            return headerRefresh(code);
        return http(code, reason);
    }
    return UrlStatus(Kind::Text, 0, KstvTextPool::intern(text));
}

QString UrlStatus::text() const
{
    switch (m_kind) {
    case Kind::None:
        return QString();
    case Kind::Cleared:
        return QStringLiteral("");
    case Kind::Http:
        // For Http the detail is the whole text, code included, so nothing is joined here.
        return m_detail;
    case Kind::HeaderRefresh:
        return QString::number(m_code) + headerRefreshSuffix;
    case Kind::TransportError:
    case Kind::Text:
        return m_detail;
    default:
        break;
    }
    // Each fixed text is made once; the localiser keeps its answers, so neither copies.
    static const std::array<QString, std::size(fixedTexts)> englishTexts = [] {
        // The texts stand in the same order as the table, so an entry's position in one is its
        // index in the other.
        std::array<QString, std::size(fixedTexts)> texts;
        for (std::size_t i = 0; i < texts.size(); ++i)
            texts[i] = QString::fromLatin1(fixedTexts[i].english);
        return texts;
    }();
    const FixedText* entry = fixedText(m_kind);
    const QString& english = englishTexts[std::size_t(entry - fixedTexts)];
    return entry->localised ? localised(english) : english;
}

int UrlStatus::firstValue() const
{
    switch (m_kind) {
    case Kind::Http:
    case Kind::HeaderRefresh:
        // Takes the leading digit: 404 gives 4, 45 gives 4 and 7 gives 7.
        if (m_code >= 0 && m_code <= 999)
            return m_code >= 100 ? m_code / 100 : m_code >= 10 ? m_code / 10 : m_code;
        return 0;
    case Kind::TransportError:
    case Kind::Text:
        // These texts can begin with anything, so their first value has to be read from the
        // detail.
        return CommonFunctions::statusFirstValue(m_detail);
    default:
        return fixedFirstValue(m_kind);
    }
}

int UrlStatus::threeCharacterValue() const
{
    switch (m_kind) {
    case Kind::Http:
    case Kind::HeaderRefresh:
        if (m_code >= 0 && m_code <= 999)
            return m_code;
        // A negative code or one of four digits is not its own first three characters, so the text
        // is read instead.
        return CommonFunctions::statusThreeCharacterValue(text());
    case Kind::TransportError:
    case Kind::Text:
        return CommonFunctions::statusThreeCharacterValue(m_detail);
    // The numbers here and in fixedFirstValue() repeat the leading digits of the fixed texts.
    // Changing such a text in the table means changing both functions.
    case Kind::LinkedInBlocking:
        return 999;
    case Kind::NotHttp:
    case Kind::UserMarkedFixed:
        return 200;
    case Kind::Soft404:
        return 404;
    default:
        return 0;
    }
}

// Gives the English text even for a localised kind, where text() would answer the translation;
// null for a kind without a fixed text.
QString UrlStatus::sourceText(Kind kind)
{
    const FixedText* entry = fixedText(kind);
    return entry ? QString::fromLatin1(entry->english) : QString();
}

// False both for fixed texts kept in English and for kinds that have no fixed text at all.
bool UrlStatus::isLocalised(Kind kind)
{
    const FixedText* entry = fixedText(kind);
    return entry && entry->localised;
}
