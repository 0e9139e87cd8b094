#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class KstvUrl;

/// The misspelled-word dictionary of a scan as the spelling results take it: each word exactly as
/// the parser found it (case kept, so "Teh" and "teh" are two words) with the pages it was found
/// on, in the order they were reported. A page may be listed twice under a word when the crawl
/// reported it twice.
///
/// The pages are the scan's records, held by pointer; whoever clears the scan clears this first.
class MisspelledWords {
public:
    using Pages = QList<KstvUrl*>;

    MisspelledWords() = default;
    explicit MisspelledWords(QHash<QString, Pages> words)
        : m_words(std::move(words))
    {
    }

    bool isEmpty() const { return m_words.isEmpty(); }
    qsizetype size() const { return m_words.size(); }
    bool contains(const QString& word) const { return m_words.contains(word); }
    /// The pages listed under the word; empty when the word is not here.
    Pages pagesFor(const QString& word) const { return m_words.value(word); }
    /// Appends a page under the word (the word is added when new).
    void add(const QString& word, KstvUrl* page) { m_words[word].append(page); }
    /// Takes the word out; nothing when it is not here.
    void remove(const QString& word) { m_words.remove(word); }
    /// The words in dictionary order: ignoring case, words equal but for case in plain order.
    QStringList wordsInDictionaryOrder() const;
    const QHash<QString, Pages>& asHash() const { return m_words; }

private:
    QHash<QString, Pages> m_words;
};
