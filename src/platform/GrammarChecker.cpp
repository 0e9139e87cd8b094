/*
 * Finds English sentences that Link Grammar cannot parse, in text split by ICU. findIssue is the
 * core: it walks the sentence boundaries, passes over fragments and over-long sentences, charges
 * the sentence budget, passes the gate and hands what is left to checkSentence, returning at the
 * first issue. nextIssue calls it once and wants details; countIssues calls it repeatedly without
 * them, moving a cursor past the issue just found. The dictionary is loaded once and shared by all
 * threads, while parse options and the ICU iterator belong to one checker, kept per thread.
 */
#include "platform/GrammarChecker.h"

#include "platform/TextCheckGate.h"

#include <QByteArray>
#include <QStringList>

#include <link-grammar/link-includes.h>
#include <unicode/ubrk.h>

#include <limits>
#include <mutex>

namespace {

// Parsing reads the dictionary only, so every thread shares the one loaded at first use (loading
// takes a noticeable fraction of a second and tens of megabytes).
void dropLinkGrammarMessage(lg_errinfo*, void*) { }

// Returns null when loading failed. The load is tried only once, so a failure lasts for the life
// of the process.
Dictionary sharedDictionary()
{
    static std::once_flag once;
    static Dictionary dictionary = nullptr;
    std::call_once(once, [] {
        // Must come before the load, so that messages about loading are dropped too. It covers
        // only the thread that gets here first; Private sets the handler for its own thread.
        lg_error_set_handler(dropLinkGrammarMessage, nullptr);
        dictionary = dictionary_create_lang("en");
    });
    return dictionary;
}

// Steps back over closing quotes and brackets, then looks at one character: for (He left.") it
// drops the bracket and the quote and finds the full stop. Text that is empty or holds nothing but
// closers is no sentence.
bool endsSentence(QStringView sentence)
{
    qsizetype end = sentence.size();
    // Closing quotes and brackets may follow the full stop.
    while (end > 0) {
        const QChar c = sentence.at(end - 1);
        if (c == u'"' || c == u'\'' || c == u')' || c == u']' || c == QChar(0x201D) || c == QChar(0x2019))
            --end;
        else
            break;
    }
    if (end == 0)
        return false;
    const QChar last = sentence.at(end - 1);
    return last == u'.' || last == u'!' || last == u'?';
}

// Counts the changes from space to non-space, so runs of spaces add nothing and a lone dash counts
// as a word.
qsizetype countWords(QStringView sentence)
{
    qsizetype words = 0;
    bool inWord = false;
    for (QChar c : sentence) {
        if (c.isSpace()) {
            inWord = false;
        } else if (!inWord) {
            inWord = true;
            ++words;
        }
    }
    return words;
}

struct ParseOptionsDeleter {
    void operator()(Parse_Options_s* options) const { parse_options_delete(options); }
};
struct SentenceDeleter {
    void operator()(Sentence_s* sentence) const { sentence_delete(sentence); }
};
struct LinkageDeleter {
    void operator()(Linkage_s* linkage) const { linkage_delete(linkage); }
};

// Joins with commas and a final "and": three words give “a”, “b” and “c”. The list must not be
// empty, since takeLast needs an element; checkSentence tests for that before calling.
QString quotedList(const QStringList& words)
{
    QStringList quoted;
    for (const QString& word : words)
        quoted.append(QStringLiteral("“%1”").arg(word));
    if (quoted.size() == 1)
        return quoted.first();
    const QString last = quoted.takeLast();
    return quoted.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

} // namespace

struct GrammarChecker::Private {
    std::unique_ptr<Parse_Options_s, ParseOptionsDeleter> strict;
    std::unique_ptr<Parse_Options_s, ParseOptionsDeleter> lenient;
    // Null until findIssue first needs it, then reused for later texts and closed by the
    // destructor.
    UBreakIterator* sentences = nullptr;

    /// What became of one sentence.
    struct Verdict {
        // NotJudged is kept apart from Parsed so that findIssue can report the sentence as
        // skipped; neither counts as an issue.
        enum class Kind { Parsed, Issue, NotJudged };
        Kind kind = Kind::Parsed;
        GrammarIssue issue;
    };

    Private()
    {
        // Link Grammar keeps its error handler per thread.
        lg_error_set_handler(dropLinkGrammarMessage, nullptr);
        strict.reset(makeOptions(0));
        lenient.reset(makeOptions(maxUnlinkedWords));
    }

    ~Private()
    {
        if (sentences)
            ubrk_close(sentences);
    }

    // The null count is the number of words a parse may leave unlinked. With 0 only complete
    // parses are accepted; the lenient set allows up to maxUnlinkedWords.
    static Parse_Options makeOptions(int maxNullCount)
    {
        Parse_Options options = parse_options_create();
        parse_options_set_verbosity(options, 0);
        parse_options_set_linkage_limit(options, 50);
        parse_options_set_short_length(options, 10);
        parse_options_set_spell_guess(options, 0);
        parse_options_set_islands_ok(options, false);
        parse_options_set_min_null_count(options, 0);
        parse_options_set_max_null_count(options, maxNullCount);
        // The library samples linkages at random when there are more than the limit; a repeatable
        // sequence gives the same sentence the same result every time.
        parse_options_set_repeatable_rand(options, true);
        // Processor time of the parsing thread, so a busy machine does not cut parses short.
        parse_options_set_max_parse_time(options, maxParseSeconds);
        return options;
    }

    // Parses strictly first, and only a failed sentence whose details are wanted is parsed again
    // with the lenient options. A missing dictionary or a failed split yields the default verdict,
    // Parsed, so neither is reported as an issue. `offset` is the sentence's place in the whole
    // text and shifts the ranges reported.
    Verdict checkSentence(QStringView sentence, qsizetype offset, Details details)
    {
        Dictionary dictionary = sharedDictionary();
        if (!dictionary)
            return {};
        const QByteArray utf8 = sentence.toUtf8();
        std::unique_ptr<Sentence_s, SentenceDeleter> parsed(sentence_create(utf8.constData(), dictionary));
        if (!parsed || sentence_split(parsed.get(), strict.get()) != 0)
            return {};
        const int linkages = sentence_parse(parsed.get(), strict.get());
        // A parse stopped by its time limit says nothing about the sentence, whatever it found.
        if (parse_options_resources_exhausted(strict.get()))
            return { Verdict::Kind::NotJudged, {} };
        if (linkages > 0)
            return {};

        Verdict verdict { Verdict::Kind::Issue, {} };
        GrammarIssue& issue = verdict.issue;
        issue.range = TextSpan { offset, sentence.size() };
        issue.description = QStringLiteral("This sentence may not be grammatical.");
        if (details == Details::NotWanted)
            return verdict;
        if (sentence_parse(parsed.get(), lenient.get()) <= 0 || parse_options_resources_exhausted(lenient.get()))
            return verdict;
        // Linkage 0 is the one the library ranks first. Declared after `parsed`, it is destroyed
        // before the sentence it was made from.
        std::unique_ptr<Linkage_s, LinkageDeleter> linkage(linkage_create(0, parsed.get(), lenient.get()));
        if (!linkage)
            return verdict;

        const int wordCount = linkage_get_num_words(linkage.get());
        // A word that no link touches at either end keeps a count of 0, which marks it as left out
        // of the structure.
        QList<int> linkCounts(wordCount, 0);
        const int linkCount = linkage_get_num_links(linkage.get());
        for (int link = 0; link < linkCount; ++link) {
            const int left = int(linkage_get_link_lword(linkage.get(), link));
            const int right = int(linkage_get_link_rword(linkage.get(), link));
            if (left >= 0 && left < wordCount)
                ++linkCounts[left];
            if (right >= 0 && right < wordCount)
                ++linkCounts[right];
        }
        QStringList unlinked;
        for (int word = 0; word < wordCount; ++word) {
            if (linkCounts.at(word) > 0)
                continue;
            const int byteStart = linkage_get_word_byte_start(linkage.get(), word);
            const int byteEnd = linkage_get_word_byte_end(linkage.get(), word);
            // The walls and punctuation Link Grammar adds have no place in the text.
            if (byteStart < 0 || byteEnd <= byteStart || byteEnd > utf8.size())
                continue;
            const QString text = QString::fromUtf8(utf8.sliced(byteStart, byteEnd - byteStart));
            if (!text.front().isLetterOrNumber())
                continue;
            // Link Grammar counts UTF-8 bytes, while spans count UTF-16 units, so the text before
            // the word is converted back and measured. In "Café is" the second word starts at byte
            // 6 but at unit 5.
            const qsizetype start = QString::fromUtf8(utf8.first(byteStart)).size();
            unlinked.append(text);
            issue.details.append(GrammarDetail { TextSpan { offset + start, text.size() },
                QStringLiteral("“%1” does not fit into the structure of the sentence.").arg(text) });
        }
        if (!unlinked.isEmpty()) {
            issue.description
                = QStringLiteral("This sentence may not be grammatical: %1 could not be linked to the other words.")
                      .arg(quotedList(unlinked));
        }
        return verdict;
    }
};

GrammarChecker::GrammarChecker()
    : d(std::make_unique<Private>())
{
}

GrammarChecker::~GrammarChecker() = default;

GrammarChecker& GrammarChecker::forCurrentThread()
{
    // Built on a thread's first call and destroyed when that thread ends, so the reference must
    // not be kept beyond it or passed to another thread.
    thread_local GrammarChecker checker;
    return checker;
}

bool GrammarChecker::isAvailable() { return sharedDictionary() != nullptr; }

bool GrammarChecker::supportsLanguage(const QString& language)
{
    // Case matters, and a separator must follow the code: "en_GB" and "en-US" match, "eng" does
    // not.
    return language == u"en" || language.startsWith(u"en_") || language.startsWith(u"en-");
}

std::optional<GrammarIssue> GrammarChecker::nextIssue(
    QStringView text, qsizetype from, int* sentencesLeft, bool* skipped)
{
    return findIssue(text, from, Details::Wanted, sentencesLeft, skipped, nullptr);
}

std::optional<GrammarIssue> GrammarChecker::findIssue(
    QStringView text, qsizetype from, Details details, int* sentencesLeft, bool* skipped, const TextCheckGate* gate)
{
    if (from < 0)
        from = 0;
    if (from >= text.size() || text.size() > std::numeric_limits<int32_t>::max())
        return std::nullopt;

    UErrorCode status = U_ZERO_ERROR;
    const auto* units = reinterpret_cast<const UChar*>(text.utf16());
    const auto length = int32_t(text.size());
    if (!d->sentences) {
        d->sentences = ubrk_open(UBRK_SENTENCE, "en_US", units, length, &status);
    } else {
        // ICU refers to the text without copying it, so the iterator must be given the current
        // text on every call before it is used.
        ubrk_setText(d->sentences, units, length, &status);
    }
    if (U_FAILURE(status) || !d->sentences)
        return std::nullopt;

    auto notJudged = [skipped] {
        if (skipped)
            *skipped = true;
    };
    // When `from` is inside a sentence, ubrk_isBoundary has already moved the iterator to the next
    // boundary, which ubrk_current then reads.
    int32_t start = ubrk_isBoundary(d->sentences, int32_t(from)) ? int32_t(from) : ubrk_current(d->sentences);
    while (start != UBRK_DONE && start < length) {
        const int32_t end = ubrk_next(d->sentences);
        if (end == UBRK_DONE)
            break;
        QStringView sentence = text.sliced(start, end - start);
        qsizetype offset = start;
        // Leading spaces are removed one by one so that `offset` moves with them; trimming the end
        // afterwards does not change it.
        while (!sentence.isEmpty() && sentence.front().isSpace()) {
            sentence = sentence.sliced(1);
            ++offset;
        }
        sentence = sentence.trimmed();
        const qsizetype words = countWords(sentence);
        if (words >= 2 && endsSentence(sentence)) {
            if (words > maxWordsPerSentence) {
                notJudged();
            } else {
                if (sentencesLeft) {
                    // Checked only once another eligible sentence turns up, so a text with exactly
                    // as many as the budget allows is not marked as skipped.
                    if (*sentencesLeft <= 0) {
                        notJudged();
                        return std::nullopt;
                    }
                    --*sentencesLeft;
                }
                if (gate && !gate->pass()) {
                    notJudged();
                    return std::nullopt;
                }
                Private::Verdict verdict = d->checkSentence(sentence, offset, details);
                if (verdict.kind == Private::Verdict::Kind::Issue)
                    return std::move(verdict.issue);
                if (verdict.kind == Private::Verdict::Kind::NotJudged)
                    notJudged();
            }
        }
        start = end;
    }
    return std::nullopt;
}

GrammarCount GrammarChecker::countIssues(QStringView text, int maxSentences, const TextCheckGate* gate)
{
    GrammarCount count;
    int sentencesLeft = maxSentences;
    qsizetype cursor = 0;
    while (cursor < text.size()) {
        const std::optional<GrammarIssue> issue
            = findIssue(text, cursor, Details::NotWanted, &sentencesLeft, &count.partial, gate);
        if (!issue)
            break;
        ++count.issues;
        // The range ends before the spaces that follow the sentence. In "Bad one. Next one." the
        // cursor becomes 8, and findIssue moves on to the boundary at 9, so no sentence is judged
        // twice.
        cursor = issue->range.end();
    }
    return count;
}
