/*
 * Files pages under their misspelled words, using a set of reported pages to decide when a word's
 * list must be searched.
 */
#include "seo/SeoMisspelledWords.h"

void SeoMisspelledWords::addWords(const QSet<QString>& words, KstvUrl* page)
{
    if (!m_dictionary) {
        m_dictionary.emplace();
        m_dictionary->reserve(100);
    }
    const bool seenBefore = m_reported.contains(page);
    if (!seenBefore)
        m_reported.insert(page);
    for (const QString& word : words) {
        QList<KstvUrl*>& pages = (*m_dictionary)[word];
        // On a first report the page cannot be listed yet, since a set holds each word once.
        if (seenBefore && pages.contains(page))
            continue;
        pages.append(page);
    }
}

void SeoMisspelledWords::clear()
{
    m_dictionary.reset();
    m_reported.clear();
}
