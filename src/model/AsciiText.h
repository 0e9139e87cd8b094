#pragma once

#include <QLatin1StringView>
#include <QStringView>

/// Comparisons ignoring ASCII letter case, for schemes and host names on the per-link path where
/// Qt's general Unicode comparison costs more than the rest of the test.
namespace AsciiText {

inline char16_t lower(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; }

/// Equal ignoring ASCII case; any non-ASCII character must match exactly.
template <typename Other> inline bool equalsIgnoringCaseOf(QStringView a, Other b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (lower(a[i].unicode()) != lower(char16_t(b[i].unicode())))
            return false;
    }
    return true;
}

inline bool equalsIgnoringCase(QStringView a, QStringView b) { return equalsIgnoringCaseOf(a, b); }
inline bool equalsIgnoringCase(QStringView a, QLatin1StringView b) { return equalsIgnoringCaseOf(a, b); }

inline bool endsWithIgnoringCase(QStringView text, QStringView suffix)
{
    return text.size() >= suffix.size() && equalsIgnoringCase(text.right(suffix.size()), suffix);
}

/// Whether `needle` occurs in `text` ignoring case. Exact for a needle whose letters only their
/// ASCII capitals fold to: every letter but "k" and "s", which a Kelvin sign and a long s fold to.
inline bool containsIgnoringCase(QStringView text, QLatin1StringView needle)
{
    const qsizetype last = text.size() - needle.size();
    for (qsizetype i = 0; i <= last; ++i) {
        qsizetype k = 0;
        while (k < needle.size() && lower(text[i + k].unicode()) == lower(char16_t(needle[k].unicode())))
            ++k;
        if (k == needle.size())
            return true;
    }
    return false;
}

} // namespace AsciiText
