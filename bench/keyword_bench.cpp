// Times the keyword-phrase density of one large page: splitting its text and counting phrases of
// one to four words, with the listings sorted.
//
//   keyword_bench [words ...]        (default: 50000)
//
// The text mixes a vocabulary of 2,000 words with stop words and punctuation, so phrases repeat
// as on a real page.

#include "seo/keywords/KeywordDensity.h"

#include <QElapsedTimer>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <random>

namespace {

QString pageText(int words)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> pick(0, 2999);
    const QStringList stop { "the", "and", "for", "you", "of", "a" };
    QString text;
    for (int i = 0; i < words; ++i) {
        const int n = pick(random);
        text += n >= 2000 ? stop.at(n % stop.size()) : QStringLiteral("term%1").arg(n % 2000);
        text += (i % 17 == 16) ? QStringLiteral(". ") : QStringLiteral(" ");
    }
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    QList<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.append(QString::fromLocal8Bit(argv[i]).toInt());
    if (sizes.isEmpty())
        sizes.append(50000);
    for (int words : sizes) {
        const QString text = pageText(words);
        double best = 1e9;
        qint64 listed = 0;
        for (int round = 0; round < 5; ++round) {
            QElapsedTimer timer;
            timer.start();
            const KeywordDensity density = KeywordDensity::count(text, 4.0f);
            best = std::min(best, double(timer.nsecsElapsed()) / 1e9);
            listed = 0;
            for (int length = 1; length <= KeywordDensity::maxPhraseLength; ++length)
                listed += qint64(density.listing(length).phrases.size());
        }
        std::printf("%d words: keyword density %.4f s (best of 5), %lld phrases listed\n", words, best,
            static_cast<long long>(listed));
    }
    return 0;
}
