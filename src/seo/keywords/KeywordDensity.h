#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <vector>

/// Keyword-phrase density of one page's visible text: how often each phrase of one to four words
/// occurs, the phrases seen at least twice (most frequent first) and how many of them exceed the
/// density threshold. Pure counting with no widgets and no network, so it can run anywhere.
class KeywordDensity {
public:
    struct Phrase {
        /// Lower case, words joined by single spaces.
        QString phrase;
        std::int64_t count = 0;
    };
    struct Listing {
        /// Phrases counted at least twice, highest count first.
        std::vector<Phrase> phrases;
        /// How many of the first listed phrases are above the threshold.
        std::int64_t aboveThreshold = 0;
    };
    static constexpr int maxPhraseLength = 4;
    /// The threshold used when the user default "maxKeywordDensity" has no value.
    static constexpr float defaultThreshold = 4.0f;

    /// Counts every phrase length of `text` against `threshold` (a percentage of the word count).
    static KeywordDensity count(const QString& text, float threshold);
    /// The words of `text`: split at whitespace and at ".,|()*&%/", empty pieces dropped.
    static QStringList splitWords(const QString& text);
    /// Whether a word may start, end or be a counted phrase: at least 3 characters and not a stop
    /// word, compared in lower case (so a capitalised "The" is a stop word too).
    static bool isCountable(const QString& word);
    /// The threshold from "maxKeywordDensity", or the default when the key has no value.
    static float readThreshold();

    std::int64_t pageWordCount() const { return m_pageWordCount; }
    float threshold() const { return m_threshold; }
    /// The listing of phrases of `length` words; any length outside 2..4 means single words.
    const Listing& listing(int length) const;
    /// "%.2f" of count / word count * 100, in single precision.
    QString densityText(std::int64_t count) const;

private:
    std::int64_t m_pageWordCount = 0;
    float m_threshold = defaultThreshold;
    std::array<Listing, maxPhraseLength> m_listings;
};
