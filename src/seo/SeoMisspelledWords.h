#pragma once

#include "seo/SeoEngineService.h"

#include <QSet>

#include <optional>

/// The misspelled-word dictionary of a scan. A page reported again for a word it is already
/// listed under (a rechecked or re-parsed page) is not listed twice.
class SeoMisspelledWords {
public:
    /// Records `page` under each word; the dictionary exists from the first call on, even for no
    /// words.
    void addWords(const QSet<QString>& words, KstvUrl* page);
    void clear();
    /// Nothing until the first `addWords` since the last clear.
    const std::optional<MisspelledWordDictionary>& dictionary() const { return m_dictionary; }

private:
    std::optional<MisspelledWordDictionary> m_dictionary;
    // Pages reported so far: only a page seen before needs its words' lists searched, so the
    // usual single report of a page costs one look-up per word.
    QSet<const KstvUrl*> m_reported;
};
