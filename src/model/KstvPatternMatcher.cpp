#include "model/KstvPatternMatcher.h"

#include "platform/Percent.h"

#include <QStringView>

#include <bit>
#include <cstdint>
#include <cstring>

namespace {

char16_t asciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; }

bool isAscii(QStringView text)
{
    for (QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

// Patterns are a few characters long: a plain loop costs less than the general search's setup.
qsizetype indexOfIn(QStringView text, char16_t wanted, qsizetype from = 0)
{
    for (qsizetype i = from; i < text.size(); ++i) {
        if (text[i].unicode() == wanted)
            return i;
    }
    return -1;
}

// Four UTF-16 units are read as one 64-bit word so that the scans below test them together.
constexpr std::uint64_t kLaneOnes = 0x0001000100010001ULL;
constexpr std::uint64_t kLaneHighBits = 0x8000800080008000ULL;
constexpr std::uint64_t kNonAsciiBits = 0xFF80FF80FF80FF80ULL;

std::uint64_t wordAt(const char16_t* units)
{
    std::uint64_t word;
    std::memcpy(&word, units, sizeof word);
    return word;
}

// Whether any of the four units is zero. A borrow can only mark a unit above one that really is
// zero, so the answer for the word as a whole is exact.
bool anyZeroUnit(std::uint64_t word) { return ((word - kLaneOnes) & ~word & kLaneHighBits) != 0; }

// The high bit of each unit that is zero, and of no other: exact per unit, unlike the test above.
std::uint64_t zeroUnits(std::uint64_t word)
{
    constexpr std::uint64_t low = ~kLaneHighBits;
    return ~(((word & low) + low) | word | low);
}

// Containment ignoring case. Rule patterns and URLs are nearly always ASCII, where a plain
// folded comparison is several times faster than the general Unicode search; any other text
// takes the general search, whose case folding also pairs some non-ASCII letters with ASCII ones.
// `mayHaveEscapes` tells whether the text holds a "%" at all, learnt in the same pass.
bool containsIgnoringCase(QStringView text, QStringView pattern, bool& mayHaveEscapes)
{
    const char16_t* t = text.utf16();
    const qsizetype n = text.size();
    std::uint64_t high = 0;
    bool percent = false;
    qsizetype i = 0;
    for (; i + 4 <= n; i += 4) {
        const std::uint64_t word = wordAt(t + i);
        high |= word;
        percent = percent || anyZeroUnit(word ^ (kLaneOnes * u'%'));
    }
    for (; i < n; ++i) {
        high |= t[i];
        percent = percent || t[i] == u'%';
    }
    mayHaveEscapes = percent;
    if ((high & kNonAsciiBits) != 0 || !isAscii(pattern))
        return text.contains(pattern, Qt::CaseInsensitive);

    const char16_t* p = pattern.utf16();
    const qsizetype m = pattern.size();
    const qsizetype last = n - m;
    const char16_t first = asciiLower(p[0]);
    // An ASCII letter and its other case differ only in bit 0x20.
    const char16_t firstMask = first >= u'a' && first <= u'z' ? 0x20 : 0;
    auto matchesAt = [&](qsizetype at) {
        if (char16_t(t[at] | firstMask) != first)
            return false;
        qsizetype k = 1;
        while (k < m && asciiLower(t[at + k]) == asciiLower(p[k]))
            ++k;
        return k == m;
    };
    i = 0;
    for (; i + 4 <= last + 1; i += 4) {
        // Only the units that can start a match are tried.
        std::uint64_t candidates = zeroUnits((wordAt(t + i) | (kLaneOnes * firstMask)) ^ (kLaneOnes * first));
        while (candidates != 0) {
            qsizetype unit = std::countr_zero(candidates) / 16;
            if constexpr (std::endian::native == std::endian::big)
                unit = 3 - unit;
            if (matchesAt(i + unit))
                return true;
            candidates &= candidates - 1;
        }
    }
    for (; i <= last; ++i) {
        if (matchesAt(i))
            return true;
    }
    return false;
}

// Steps 3 and 4: pieces separated by "*" must occur in order, respecting case; a final "$"
// anchors the last piece to the end of the text.
bool piecesMatch(QStringView text, QStringView pattern)
{
    const bool anchored = pattern.endsWith(u'$');
    if (anchored)
        pattern.chop(1);

    // The last non-empty piece, which an anchored pattern must find at the very end.
    qsizetype lastPieceStart = 0;
    for (qsizetype i = pattern.size(); i > 0; --i) {
        if (pattern[i - 1] == u'*') {
            lastPieceStart = i;
            break;
        }
    }
    const QStringView lastPiece = pattern.mid(lastPieceStart);
    if (anchored && lastPiece.isEmpty())
        return false;

    const QStringView earlierPieces = anchored ? pattern.left(lastPieceStart) : pattern;
    qsizetype position = 0;
    qsizetype pieceStart = 0;
    while (pieceStart <= earlierPieces.size()) {
        qsizetype pieceEnd = indexOfIn(earlierPieces, u'*', pieceStart);
        if (pieceEnd < 0)
            pieceEnd = earlierPieces.size();
        const QStringView piece = earlierPieces.mid(pieceStart, pieceEnd - pieceStart);
        if (!piece.isEmpty()) {
            const qsizetype found = text.indexOf(piece, position, Qt::CaseSensitive);
            if (found < 0)
                return false;
            position = found + piece.size();
        }
        pieceStart = pieceEnd + 1;
    }
    if (!anchored)
        return true;
    // The text must end with the last piece, and that ending must lie after the earlier pieces:
    // ".html$" matches "/a.html/b.html" although ".html" first occurs in the middle.
    return text.endsWith(lastPiece, Qt::CaseSensitive) && text.size() - lastPiece.size() >= position;
}

} // namespace

bool KstvPatternMatcher::stringMatchesPattern(const QString& text, const QString& pattern)
{
    QStringView rest(pattern);
    bool negated = false;
    if (rest.startsWith(u'!')) {
        if (rest.size() == 1)
            return true;
        rest = rest.mid(1);
        negated = true;
    }
    // An empty pattern would otherwise match everything; an empty line of a rule list must not.
    if (rest.isEmpty())
        return negated;

    bool matched = false;
    if (indexOfIn(rest, u'*') < 0) {
        bool mayHaveEscapes = false;
        matched = containsIgnoringCase(text, rest, mayHaveEscapes);
        if (!matched && mayHaveEscapes && Percent::hasEscapes(text)) {
            const std::optional<QString> decoded = Percent::decode(text);
            matched = decoded && containsIgnoringCase(*decoded, rest, mayHaveEscapes);
        }
        // Without "*" or "$" the piece test would repeat the search with case respected: it
        // cannot find what the search ignoring case did not.
        if (!matched && !rest.endsWith(u'$'))
            return negated;
    }
    if (!matched)
        matched = piecesMatch(text, rest);
    return matched != negated;
}
