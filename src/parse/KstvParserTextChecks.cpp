/*
 * Checks the page text in m_textContent for spelling, grammar and keyword stuffing, and reads the
 * keyword density setting. The spelling and grammar walks hand out one range per call and keep
 * their place in m_spellingCursor, which both share, so starting or counting one kind loses the
 * place of the other. A "first" call rewinds the cursor and a "next" call goes on from the end of
 * the last finding. Spelling passes over web addresses; grammar finds nothing when its checker
 * does not support the spelling language.
 */
#include "parse/KstvParser.h"

#include "platform/GrammarChecker.h"
#include "platform/SpellChecker.h"

#include <QHash>
#include <QVariantMap>

#include <array>

namespace {

KstvTextRange toRange(const TextSpan& span) { return KstvTextRange { span.location, span.length }; }

// The checkers' detail dictionaries, in the form the spelling review reads: the description under
// "NSGrammarUserDescription" and the range inside the flagged text under "NSGrammarRange".
QVariantList detailDictionaries(const GrammarIssue& issue)
{
    QVariantList details;
    auto add = [&](const TextSpan& range, const QString& description) {
        // Both ranges count from the same origin, while the dictionary counts from the start of
        // the issue: a detail at 104 in an issue at 100 is stored with location 4.
        details.append(QVariantMap {
            { QStringLiteral("NSGrammarUserDescription"), description },
            { QStringLiteral("NSGrammarRange"),
                QVariantMap { { QStringLiteral("location"), qint64(range.location - issue.range.location) },
                    { QStringLiteral("length"), qint64(range.length) } } },
        });
    };
    // An issue without details still yields one entry, which covers the whole flagged text and so
    // has location 0.
    if (issue.details.isEmpty())
        add(issue.range, issue.description);
    for (const GrammarDetail& detail : issue.details)
        add(detail.range, detail.description);
    return details;
}

// The grammar follows the spelling language; other languages than English are not judged.
bool grammarApplies() { return GrammarChecker::supportsLanguage(SpellChecker::language()); }

bool isStuffingSeparator(QChar c)
{
    static constexpr std::array<char16_t, 9> separators = { u'.', u',', u'|', u'(', u')', u'*', u'&', u'%', u'/' };
    if (c.isSpace())
        return true;
    for (char16_t separator : separators) {
        if (c == separator)
            return true;
    }
    return false;
}

bool isStopWord(const QString& word)
{
    return word == u"and" || word == u"the" || word == u"you" || word == u"are" || word == u"will";
}

} // namespace

float KstvParser::keywordDensityFrom(const QVariant& value)
{
    if (!value.isValid())
        return defaultKeywordDensity;
    bool ok = false;
    // Reading through text accepts a padded string such as " 5.5 ". Text that is no number falls
    // through to value.toFloat(), which gives 0 for it.
    const float density = value.toString().trimmed().toFloat(&ok);
    return ok ? density : value.toFloat();
}

// Finds the fragments anywhere in the word, but in lower case only.
bool KstvParser::isWebAddress(const QString& word)
{
    return word.contains(u"http://") || word.contains(u"www.") || word.contains(u".com") || word.contains(u".co.")
        || word.contains(u".htm");
}

// Rewinds the shared cursor and leaves it behind the last misspelling, so a walk in progress
// cannot go on after a count.
qint64 KstvParser::getSpellingCount()
{
    SpellChecker& checker = SpellChecker::forCurrentThread();
    const QString& text = m_textContent;
    m_spellingCursor = 0;
    qint64 count = 0;
    for (;;) {
        const std::optional<TextSpan> word = checker.nextMisspelling(text, qsizetype(m_spellingCursor));
        if (!word)
            break;
        // The cursor moves before the address test, so a skipped address is not met again.
        m_spellingCursor = word->end();
        if (!isWebAddress(text.mid(word->location, word->length)))
            ++count;
        if (m_spellingCursor >= text.size())
            break;
    }
    return count;
}

KstvTextRange KstvParser::getFirstSpelling()
{
    m_spellingCursor = 0;
    return getNextSpelling();
}

KstvTextRange KstvParser::getNextSpelling()
{
    SpellChecker& checker = SpellChecker::forCurrentThread();
    const QString& text = m_textContent;
    for (;;) {
        const std::optional<TextSpan> word = checker.nextMisspelling(text, qsizetype(m_spellingCursor));
        if (!word)
            return {};
        m_spellingCursor = word->end();
        if (!isWebAddress(text.mid(word->location, word->length)))
            return toRange(*word);
    }
}

// Walks with the shared cursor; a word misspelled twice in the same case is kept once.
QSet<QString> KstvParser::getAllSpelling()
{
    QSet<QString> words;
    for (KstvTextRange range = getFirstSpelling(); range.found(); range = getNextSpelling())
        words.insert(m_textContent.mid(range.location, range.length));
    return words;
}

// Puts the cursor behind a range found earlier, so the next call looks at what follows it. A
// "nothing found" range is ignored, as its end would lie far outside the text.
void KstvParser::spellingCursorBackTo(KstvTextRange range)
{
    if (range.found())
        m_spellingCursor = range.end();
}

GrammarCount KstvParser::getGrammarCount(const TextCheckGate* gate)
{
    // The cursor is rewound even when the language rules out a grammar check.
    m_spellingCursor = 0;
    if (!grammarApplies())
        return {};
    return GrammarChecker::forCurrentThread().countIssues(m_textContent, GrammarChecker::maxSentencesPerText, gate);
}

KstvTextRange KstvParser::getFirstGrammar()
{
    m_spellingCursor = 0;
    return getNextGrammar();
}

KstvTextRange KstvParser::getNextGrammar()
{
    const std::optional<GrammarIssue> issue = grammarApplies()
        ? GrammarChecker::forCurrentThread().nextIssue(m_textContent, qsizetype(m_spellingCursor))
        : std::nullopt;
    if (!issue) {
        // The details belong to the last issue returned, so they go when the walk ends.
        m_grammarDetails.clear();
        return {};
    }
    m_spellingCursor = issue->range.end();
    m_grammarDetails = detailDictionaries(*issue);
    return toRange(issue->range);
}

bool KstvParser::isKeywordStuffed() const
{
    // 1. The pieces between separators; every piece counts towards N.
    QList<QStringView> pieces;
    const QStringView text(m_textContent);
    qsizetype start = -1;
    // Runs one step past the last character, so the end of the text closes the final piece like a
    // separator.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool separator = i == text.size() || isStuffingSeparator(text.at(i));
        if (separator) {
            if (start >= 0)
                pieces.append(text.sliced(start, i - start));
            start = -1;
        } else if (start < 0) {
            start = i;
        }
    }
    if (pieces.isEmpty())
        return false;

    // 2. The threshold, in single precision as the setting is stored.
    const float threshold = m_settings.maxKeywordDensity / 100.0f * float(pieces.size());

    // 3. A word fires when its count before this meeting already exceeds the threshold.
    QHash<QString, qint64> counts;
    // With a density of 5 and 200 pieces the threshold is 10: a word fires at its twelfth meeting,
    // when 11 are already counted.
    for (QStringView piece : pieces) {
        const QString word = piece.toString().toLower();
        // Such words are never counted themselves, yet they have already raised the threshold
        // through pieces.size().
        if (word.size() < 3 || isStopWord(word))
            continue;
        qint64& count = counts[word];
        // The test for a count above 0 keeps a first meeting from firing, even at a threshold
        // below 0.
        if (count > 0 && float(count) > threshold)
            return true;
        ++count;
    }
    return false;
}
