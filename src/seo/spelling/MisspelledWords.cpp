#include "seo/spelling/MisspelledWords.h"

#include <algorithm>

QStringList MisspelledWords::wordsInDictionaryOrder() const
{
    QStringList words = m_words.keys();
    // A tie-break on the plain comparison keeps the order the same from run to run, whatever
    // order the hash hands the keys out in.
    std::sort(words.begin(), words.end(), [](const QString& a, const QString& b) {
        const int folded = QString::compare(a, b, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a < b;
    });
    return words;
}
