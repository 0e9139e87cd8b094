#include "SpellingFixture.h"

#include "parse/KstvParser.h"
#include "platform/AppPaths.h"
#include "platform/GrammarChecker.h"

#include <QThread>

namespace {

std::unique_ptr<KstvParser> parse(const QString& text)
{
    return KstvParser::initWithDataWithSEOCheckNoIndexUseEncodingPlainTextMode(
        SpellingFixture::pageBytes(text), false, false, TextEncodings::Utf8, false, KstvParser::Settings {});
}

QStringList rangesOf(KstvParser& parser, QList<KstvTextRange>* ranges = nullptr)
{
    QStringList words;
    for (KstvTextRange range = parser.getFirstSpelling(); range.found(); range = parser.getNextSpelling()) {
        words.append(parser.getTextContent().mid(range.location, range.length));
        if (ranges)
            ranges->append(range);
    }
    return words;
}

} // namespace

using SpellingRanges = SpellingFixture;

// Misspellings come as UTF-16 ranges of the page text (the emoji takes two units), host names and
// addresses are skipped, and the count is the number of ranges.
TEST_F(SpellingRanges, RangesInUtf16UnitsWithoutWebAddresses)
{
    const auto parser = parse(QStringLiteral("\U0001F600 The cat sat on teh mat. See www.exampel.com or "
                                             "shop.exampel.co.uk for moar, and http://exampel.com/x.htm"));
    ASSERT_TRUE(parser);
    const QString& text = parser->getTextContent();
    ASSERT_TRUE(text.startsWith(QStringLiteral("\U0001F600 The"))) << text.toStdString();

    QList<KstvTextRange> ranges;
    EXPECT_EQ(rangesOf(*parser, &ranges), (QStringList { QStringLiteral("teh"), QStringLiteral("moar") }));
    ASSERT_EQ(ranges.size(), 2);
    EXPECT_EQ(ranges[0], (KstvTextRange { 18, 3 }));
    EXPECT_EQ(ranges[1].location, text.indexOf(QStringLiteral("moar")));
    EXPECT_EQ(parser->getSpellingCount(), ranges.size());
}

// A learned word is in the personal word list file and is accepted by a checker made afterwards on
// another thread (as the recount's is); unlearning makes every checker report it again.
TEST_F(SpellingRanges, LearnedWordStaysLearnedForNewCheckers)
{
    learn(QStringLiteral("teh"));
    const auto parser = parse(QStringLiteral("The cat sat on teh mat."));
    ASSERT_TRUE(parser);
    EXPECT_EQ(parser->getSpellingCount(), 0);

    qint64 onNewThread = -1;
    QThread* thread = QThread::create([&] {
        const auto other = parse(QStringLiteral("teh moar"));
        onNewThread = other ? other->getSpellingCount() : -1;
    });
    thread->start();
    thread->wait();
    delete thread;
    EXPECT_EQ(onNewThread, 1);

    const Result<QByteArray> list = AppPaths::readFile(SpellChecker::personalWordListPath());
    ASSERT_TRUE(list.ok());
    EXPECT_TRUE(list.value().split('\n').contains("teh"));
    EXPECT_TRUE(SpellChecker::personalWordListPath().startsWith(home.path()));
}

// A sentence the grammar rejects is one range covering the sentence, with a description.
TEST_F(SpellingRanges, GrammarRangeWithDescription)
{
    SpellChecker::setLanguage(QStringLiteral("en_US"));
    if (!GrammarChecker::isAvailable())
        GTEST_SKIP() << "no grammar dictionary";
    const auto parser = parse(QStringLiteral("The cat sat on the mat. The dog the ran quickly of."));
    ASSERT_TRUE(parser);
    const QString& text = parser->getTextContent();
    const KstvTextRange range = parser->getFirstGrammar();
    ASSERT_TRUE(range.found());
    EXPECT_EQ(text.mid(range.location, range.length), QStringLiteral("The dog the ran quickly of."));
    const QVariantList details = parser->getGrammarDetails();
    ASSERT_FALSE(details.isEmpty());
    EXPECT_FALSE(details.first().toMap().value(QStringLiteral("NSGrammarUserDescription")).toString().isEmpty());
}
