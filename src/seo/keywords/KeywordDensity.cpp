/*
 * Measures how often words and phrases recur in a text. The text is split into words, each word is
 * marked as countable or not, and then every phrase length from one word upwards gets its own
 * pass, hash and sorted listing. Percentages are always taken of the full word count, which
 * includes short words and stop words.
 */
#include "seo/keywords/KeywordDensity.h"

#include "parse/KstvParser.h"
#include "platform/Defaults.h"

#include <QHash>

#include <algorithm>

namespace {

// Other punctuation stays part of the word, so a hyphenated term is one word.
bool isSeparator(QChar c)
{
    if (c.isSpace())
        return true;
    switch (c.unicode()) {
    case u'.':
    case u',':
    case u'|':
    case u'(':
    case u')':
    case u'*':
    case u'&':
    case u'%':
    case u'/':
        return true;
    default:
        return false;
    }
}

// Expects lower case. Words under three letters need no entry, as isCountable rejects them by
// length.
bool isStopWord(const QString& lower)
{
    return lower == u"and" || lower == u"the" || lower == u"you" || lower == u"are" || lower == u"will"
        || lower == u"for";
}

KeywordDensity::Listing listingOf(const QHash<QString, std::int64_t>& counts, std::int64_t wordCount, float threshold)
{
    std::vector<KeywordDensity::Phrase> sorted;
    sorted.reserve(std::size_t(counts.size()));
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        sorted.push_back({ it.key(), it.value() });
    // Equal counts fall back to the phrase so the table does not reshuffle from run to run.
    std::sort(sorted.begin(), sorted.end(),
        [](const auto& a, const auto& b) { return a.count != b.count ? a.count > b.count : a.phrase < b.phrase; });
    // 200 words at a threshold of 2 give a limit of 4, so a count of 5 is above it and 4 is not.
    const float limit = float(wordCount) * threshold / 100.0f;
    KeywordDensity::Listing listing;
    for (auto& phrase : sorted) {
        // Sorted by falling count, so the first phrase found only once ends the list.
        if (phrase.count <= 1)
            break;
        const bool above = float(phrase.count) > limit;
        listing.phrases.push_back(std::move(phrase));
        // The phrases above the limit form the front of the list, so their number is enough to
        // tell them apart. With a limit of 4, counts of 7, 5, 4 and 1 list three phrases, two of
        // them above.
        if (above)
            listing.aboveThreshold = std::int64_t(listing.phrases.size());
    }
    return listing;
}

} // namespace

QStringList KeywordDensity::splitWords(const QString& text)
{
    QStringList words;
    // -1 means that no word is open. In "red, blue" the comma closes "red", the space finds
    // nothing open, and "blue" is added after the loop.
    qsizetype start = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isSeparator(text.at(i))) {
            if (start >= 0)
                words.push_back(text.mid(start, i - start));
            start = -1;
        } else if (start < 0) {
            start = i;
        }
    }
    if (start >= 0)
        words.push_back(text.mid(start));
    return words;
}

bool KeywordDensity::isCountable(const QString& word) { return word.size() >= 3 && !isStopWord(word.toLower()); }

KeywordDensity KeywordDensity::count(const QString& text, float threshold)
{
    KeywordDensity result;
    result.m_threshold = threshold;
    const QStringList words = splitWords(text);
    result.m_pageWordCount = words.size();

    // Worked out once, since each phrase length tests the same words again.
    std::vector<bool> countable(std::size_t(words.size()));
    for (qsizetype i = 0; i < words.size(); ++i)
        countable[std::size_t(i)] = isCountable(words.at(i));

    for (int length = 1; length <= maxPhraseLength; ++length) {
        QHash<QString, std::int64_t> counts;
        counts.reserve(100);
        QString phrase;
        // A text with fewer words than the phrase length skips the loop and gets an empty listing.
        for (qsizetype i = 0; i + length <= words.size(); ++i) {
            // Only the two ends are tested: "search for" is skipped, while a stop word or short
            // word inside a longer phrase is accepted.
            if (!countable[std::size_t(i)] || !countable[std::size_t(i + length - 1)])
                continue;
            phrase = words.at(i);
            for (int k = 1; k < length; ++k) {
                phrase += u' ';
                phrase += words.at(i + k);
            }
            // Lower case merges spellings, so "Red Car" and "red car" share one count.
            ++counts[phrase.toLower()];
        }
        result.m_listings[std::size_t(length - 1)] = listingOf(counts, result.m_pageWordCount, threshold);
    }
    return result;
}

float KeywordDensity::readThreshold()
{
    return KstvParser::keywordDensityFrom(Defaults::shared().object(QStringLiteral("maxKeywordDensity")));
}

const KeywordDensity::Listing& KeywordDensity::listing(int length) const
{
    // An unsupported length falls back to single words, which keeps the index within the array.
    if (length < 2 || length > maxPhraseLength)
        length = 1;
    return m_listings[std::size_t(length - 1)];
}

QString KeywordDensity::densityText(std::int64_t count) const
{
    // A page without words gives 0.00 instead of a division by zero.
    const float density = m_pageWordCount > 0 ? float(count) / float(m_pageWordCount) * 100.0f : 0.0f;
    return QString::asprintf("%.2f", double(density));
}
