#include "TestSupport.h"

#include "ScriptedHttpServer.h"

#include "platform/Defaults.h"
#include "seo/keywords/KeywordAnalysis.h"
#include "seo/keywords/KeywordDensity.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Counts = std::vector<std::pair<QString, std::int64_t>>;

Counts listed(const KeywordDensity& density, int length)
{
    Counts counts;
    for (const auto& phrase : density.listing(length).phrases)
        counts.emplace_back(phrase.phrase, phrase.count);
    return counts;
}

/// `count` filler words, each distinct and countable, joined by spaces.
QStringList filler(int count)
{
    QStringList words;
    for (int i = 0; i < count; ++i)
        words.append(QStringLiteral("word%1").arg(i));
    return words;
}

QByteArray pageBytes(const QString& text)
{
    // The parser reads pages with links only.
    return "<html><head><title>t</title></head><body><p>" + text.toUtf8() + "</p><a href=\"x.html\"></a></body></html>";
}

} // namespace

// Stop words count in any case, for phrases as for single words, so "The cat" gives no phrase
// and only "cat" is listed; single occurrences are never listed.
TEST(KeywordDensityTest, StopWordsInAnyCase)
{
    const KeywordDensity density = KeywordDensity::count(QStringLiteral("The cat sat. The cat ran."), 4.0f);
    EXPECT_EQ(density.pageWordCount(), 6);
    EXPECT_EQ(listed(density, 1), (Counts { { "cat", 2 } }));
    for (int length = 2; length <= 4; ++length)
        EXPECT_EQ(listed(density, length), Counts {}) << length;
}

// The phrase lengths, with middle words left untested and phrases keyed in lower case.
TEST(KeywordDensityTest, PhrasesOfEachLength)
{
    struct Case {
        const char* text;
        int length;
        Counts expected;
    };
    const Case cases[] = {
        { "Cat and Dog, cat and dog", 3, { { "cat and dog", 2 } } },
        { "red cat big dog red cat big dog", 2, { { "big dog", 2 }, { "cat big", 2 }, { "red cat", 2 } } },
        { "one two three four one two three four", 4, { { "one two three four", 2 } } },
        // Four-word phrases need four words; the first word must pass the stop-word test.
        { "cat cat cat", 4, {} },
        { "the cat the cat", 2, {} },
        // A hyphenated pair is one word; a slash splits.
        { "ab-cd ab-cd ab/cd ab/cd", 1, { { "ab-cd", 2 } } },
        { "", 1, {} },
    };
    for (const Case& c : cases) {
        const KeywordDensity density = KeywordDensity::count(QString::fromUtf8(c.text), 4.0f);
        EXPECT_EQ(listed(density, c.length), c.expected) << c.text;
    }
    EXPECT_EQ(KeywordDensity::splitWords(QStringLiteral(" a..b,c|d(e)f*g&h%i/j\n\tk ")),
        (QStringList { "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k" }));
}

// Density against the threshold: a word 3 times in 50 is 6.00 %, above 4.0, and only it is
// counted above; a threshold of 0 puts every listed phrase above; a single occurrence is never
// listed even when one occurrence is above the threshold.
TEST(KeywordDensityTest, DensityAgainstTheThreshold)
{
    QStringList words = filler(45);
    words << "stuff"
          << "stuff"
          << "stuff"
          << "pair"
          << "pair";
    KeywordDensity density = KeywordDensity::count(words.join(u' '), 4.0f);
    ASSERT_EQ(density.pageWordCount(), 50);
    EXPECT_EQ(listed(density, 1), (Counts { { "stuff", 3 }, { "pair", 2 } }));
    EXPECT_EQ(density.listing(1).aboveThreshold, 1);
    EXPECT_EQ(density.densityText(3), "6.00");
    EXPECT_EQ(density.densityText(2), "4.00");

    density = KeywordDensity::count(words.join(u' '), 0.0f);
    EXPECT_EQ(density.listing(1).aboveThreshold, 2);

    density = KeywordDensity::count(QStringLiteral("lonely word"), 4.0f);
    EXPECT_EQ(listed(density, 1), Counts {});
    EXPECT_EQ(density.listing(1).aboveThreshold, 0);
}

// The analysis reads the threshold from the user defaults, takes kept content at once, and
// fetches a page without kept content on a worker; a page that cannot be read is an empty text.
TEST(KeywordAnalysisTest, ObtainsTheText)
{
    Defaults::shared().set(QStringLiteral("maxKeywordDensity"), QStringLiteral("2.5"));
    KeywordAnalysis analysis;
    analysis.setPage({ QStringLiteral("http://127.0.0.1/kept"), pageBytes("kept words kept words"), std::nullopt });
    EXPECT_EQ(analysis.state(), KeywordAnalysis::State::Ready);
    EXPECT_EQ(listed(analysis.density(), 2), (Counts { { "kept words", 2 } }));
    EXPECT_EQ(analysis.urlText(), "http://127.0.0.1/kept (4 words)");
    EXPECT_EQ(analysis.thresholdText(false),
        "Phrases shown in black are at a density above 2.50 % (set in Preferences > SEO)");
    Defaults::shared().remove(QStringLiteral("maxKeywordDensity"));

    ScriptedHttpServer server;
    server.route("/page", [](ScriptedHttpServer::Exchange& exchange) {
        exchange.respond(200, { { "Content-Type", "text/html; charset=utf-8" } }, pageBytes("fetched text fetched"));
    });
    ASSERT_TRUE(server.start());
    QSignalSpy ready(&analysis, &KeywordAnalysis::ready);
    analysis.setPage({ server.url("/page"), {}, std::nullopt });
    EXPECT_EQ(analysis.state(), KeywordAnalysis::State::Loading);
    ASSERT_TRUE(ready.wait(30000));
    EXPECT_EQ(listed(analysis.density(), 1), (Counts { { "fetched", 2 } }));
    EXPECT_EQ(analysis.density().threshold(), KeywordDensity::defaultThreshold);

    QTemporaryDir dir;
    const QString archive = dir.filePath("page.html");
    QFile file(archive);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(pageBytes("archived copy archived"));
    file.close();
    analysis.setPage({ server.url("/page"), {}, archive });
    ASSERT_TRUE(ready.wait(30000));
    EXPECT_EQ(listed(analysis.density(), 1), (Counts { { "archived", 2 } }));

    analysis.setPage({ server.url("/missing"), {}, std::nullopt });
    ASSERT_TRUE(ready.wait(30000));
    EXPECT_EQ(analysis.state(), KeywordAnalysis::State::Ready);
    EXPECT_EQ(analysis.density().pageWordCount(), 0);
}

// A fetched page is decoded by the charset its Content-Type names, also at the end of a
// redirect: the words keep their accents.
TEST(KeywordAnalysisTest, FetchedPageIsReadInItsHeaderCharset)
{
    ScriptedHttpServer server;
    server.route("/moved", [](ScriptedHttpServer::Exchange& exchange) {
        exchange.respond(301, { { "Location", "/latin" } });
    });
    server.route("/latin", [](ScriptedHttpServer::Exchange& exchange) {
        exchange.respond(200, { { "Content-Type", "text/html; charset=ISO-8859-1" } },
            "<html><body><p>caf\xE9 cr\xE8me caf\xE9</p><a href=\"x.html\"></a></body></html>");
    });
    ASSERT_TRUE(server.start());
    KeywordAnalysis analysis;
    QSignalSpy ready(&analysis, &KeywordAnalysis::ready);
    analysis.setPage({ server.url("/moved"), {}, std::nullopt });
    ASSERT_TRUE(ready.wait(30000));
    EXPECT_EQ(listed(analysis.density(), 1), (Counts { { QStringLiteral("café"), 2 } }));
}
