#include "model/KstvPatternMatcher.h"

#include "platform/Percent.h"

#include <QStringView>

namespace {

char16_t asciiLower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
}

bool isAscii(QStringView text)
{
    for (QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

// Containment ignoring case. Rule patterns and URLs are nearly always ASCII, where a plain
// folded comparison is several times faster than the general Unicode search.
bool containsIgnoringCase(QStringView text, QStringView pattern)
{
    if (!isAscii(pattern))
        return text.contains(pattern, Qt::CaseInsensitive);
    const char16_t first = asciiLower(pattern[0].unicode());
    const qsizetype last = text.size() - pattern.size();
    for (qsizetype i = 0; i <= last; ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x80)
            return text.contains(pattern, Qt::CaseInsensitive);
        if (asciiLower(c) != first)
            continue;
        qsizetype k = 1;
        while (k < pattern.size() && text[i + k].unicode() < 0x80
            && asciiLower(text[i + k].unicode()) == asciiLower(pattern[k].unicode()))
            ++k;
        if (k == pattern.size())
            return true;
        if (text[i + k].unicode() >= 0x80)
            return text.contains(pattern, Qt::CaseInsensitive);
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
    qsizetype lastPieceStart = pattern.lastIndexOf(u'*') + 1;
    const QStringView lastPiece = pattern.mid(lastPieceStart);
    if (anchored && lastPiece.isEmpty())
        return false;

    const QStringView earlierPieces = anchored ? pattern.left(lastPieceStart) : pattern;
    qsizetype position = 0;
    qsizetype pieceStart = 0;
    while (pieceStart <= earlierPieces.size()) {
        qsizetype pieceEnd = earlierPieces.indexOf(u'*', pieceStart);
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
    if (!rest.contains(u'*')) {
        matched = containsIgnoringCase(text, rest);
        if (!matched && Percent::hasEscapes(text)) {
            const std::optional<QString> decoded = Percent::decode(text);
            matched = decoded && containsIgnoringCase(*decoded, rest);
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
