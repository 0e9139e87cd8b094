/*
 * Steps through a page's errors with the parser's cursor and keeps the extract, suggestions and
 * position in line with it. An opening parses kept content at once or fetches the page on a
 * detached thread; both ways end in pageArrived(), which counts the errors and shows the first.
 * Going forward asks the parser for its next range, while going back uses a stack of the ranges
 * already shown. Whatever moves the cursor elsewhere, such as counting one word's occurrences, has
 * to be followed by placing it again.
 */
#include "seo/spelling/SpellingReview.h"

#include "fetch/HtmlPageFetch.h"
#include "parse/KstvParser.h"
#include "platform/Defaults.h"
#include "platform/Log.h"
#include "platform/MainQueue.h"
#include "platform/SpellChecker.h"

#include <thread>

SpellingReview::SpellingReview(QObject* parent)
    : QObject(parent)
{
}

// Defined here, where KstvParser is a complete type, because the unique_ptr member has to delete
// it.
SpellingReview::~SpellingReview() = default;

void SpellingReview::setState(State state) { m_state = state; }

void SpellingReview::showForPageForWord(const Page& page, const std::optional<QString>& word)
{
    m_forWord = word;
    if (word)
        m_mode = Mode::Spelling;
    m_stack.clear();
    m_url = page.url;
    m_parser.reset();
    m_textContent.clear();
    m_currentWord.reset();
    m_extract.clear();
    m_selectionStart = 0;
    m_selectionLength = 0;
    m_suggestions.clear();
    m_spellingCount = 0;
    m_grammarCount = 0;
    m_currentError = 0;
    // Raised for kept content too, so a fetch still under way for an earlier page is dropped: its
    // number, say 4, no longer equals 5.
    const std::uint64_t opening = ++m_openings;

    if (!page.keptContent.isEmpty()) {
        // Only the network may not run here; the kept content parses in one quick pass.
        pageArrived(KstvParser::initWithDataWithSEOCheckNoIndexUseEncodingPlainTextMode(page.keptContent, true, false,
            TextEncodings::Utf8, Defaults::shared().boolean(QStringLiteral("plainTextMode"))));
        return;
    }
    setState(State::Loading);
    Q_EMIT changed();
    // The detached thread may outlive the review; the pointer is then null and the result is
    // discarded on the main thread.
    const QPointer<SpellingReview> guard(this);
    const QString userAgent = Defaults::shared().string(QStringLiteral("userAgentString"));
    std::thread([guard, opening, url = page.url, userAgent] {
        // The shared_ptr keeps the lambda below copyable, which a captured unique_ptr would not.
        auto parser = std::make_shared<std::unique_ptr<KstvParser>>();
        if (const Result<FetchedPage> page = HtmlPageFetch::fetch(url, userAgent)) {
            *parser = KstvParser::initWithDataWithSEOCheckNoIndexUseEncodingPlainTextMode(
                page.value().body, true, false, page.value().encoding, false);
        } else if (Log::enabled(1)) {
            Log::line(1, QStringLiteral("spelling review could not read %1: %2").arg(url, page.error().message));
        }
        MainQueue::performLater([guard, opening, parser] {
            if (guard && guard->m_openings == opening)
                guard->pageArrived(std::move(*parser));
        });
    }).detach();
}

void SpellingReview::pageArrived(std::unique_ptr<KstvParser> parser)
{
    // The opening has reset m_parser, so stepping, learning and switching modes do nothing after a
    // failure.
    if (!parser) {
        setState(State::Failed);
        Q_EMIT changed();
        Q_EMIT openFailed(m_url);
        return;
    }
    m_parser = std::move(parser);
    m_currentError = 1;
    m_currentWord.reset();
    // Has to be set before the count, because textAt() reads the error words out of it.
    m_textContent = m_parser->getTextContent();
    refreshForCurrentPage();
    if (Log::enabled(3))
        Log::line(3, QStringLiteral("test content: %1").arg(m_textContent));
    const KstvTextRange range = firstOfMode();
    populateExtractField(range);
    populateGuesses(range);
    pushRange(range);
    setState(State::Open);
    Q_EMIT changed();
    Q_EMIT opened();
}

QString SpellingReview::textAt(KstvTextRange range) const
{
    if (!range.found())
        return QString();
    return m_textContent.mid(qsizetype(range.location), qsizetype(range.length));
}

// Steps the parser on until the range holds exactly the reviewed word, case included, or no range
// is found: a review of "teh" passes over "Teh".
KstvTextRange SpellingReview::skipToWord(KstvTextRange range)
{
    if (!m_forWord)
        return range;
    while (range.found() && textAt(range) != *m_forWord)
        range = m_parser->getNextSpelling();
    return range;
}

KstvTextRange SpellingReview::firstOfMode()
{
    if (m_mode == Mode::Grammar)
        return m_parser->getFirstGrammar();
    return skipToWord(m_parser->getFirstSpelling());
}

KstvTextRange SpellingReview::nextOfMode()
{
    if (m_mode == Mode::Grammar)
        return m_parser->getNextGrammar();
    return skipToWord(m_parser->getNextSpelling());
}

// Counts both modes, so switchMode() needs no recount. With a word, the loop runs the spelling
// cursor past the last error, and the caller has to place it again before stepping.
void SpellingReview::refreshForCurrentPage()
{
    if (m_forWord) {
        m_spellingCount = 0;
        for (KstvTextRange range = m_parser->getFirstSpelling(); range.found(); range = m_parser->getNextSpelling()) {
            if (textAt(range) == *m_forWord)
                ++m_spellingCount;
        }
    } else {
        m_spellingCount = std::int32_t(m_parser->getSpellingCount());
    }
    m_grammarCount = std::int32_t(m_parser->getGrammarCount().issues);
}

QString SpellingReview::infoText() const
{
    if (m_state != State::Open)
        return QString();
    const std::int32_t count = m_mode == Mode::Spelling ? m_spellingCount : m_grammarCount;
    // Tested first because m_currentError is 1 after opening even on a page without errors.
    if (count <= 0) {
        return m_mode == Mode::Spelling ? QStringLiteral("No spelling errors found on this page")
                                        : QStringLiteral("No grammar errors found on this page");
    }
    return QStringLiteral("%1 of %2").arg(m_currentError).arg(count);
}

void SpellingReview::populateExtractField(KstvTextRange range)
{
    if (!range.found()) {
        m_extract.clear();
        m_selectionStart = 0;
        m_selectionLength = 0;
        return;
    }
    const qint64 start = std::max<qint64>(range.location - extractContext, 0);
    QString extract = m_textContent.mid(qsizetype(start), qsizetype(range.length + 2 * extractContext));
    extract.replace(u'\r', u' ');
    extract.replace(u'\n', u' ');
    m_extract = QStringLiteral("...%1...").arg(extract);
    // The 3 skips the leading dots. An error of length 4 at 100 gives start 75 and a selection at
    // 28; at 10 the left context is cut to start 0 and the selection is at 13.
    m_selectionStart = range.location - start + 3;
    m_selectionLength = range.length;
    m_currentWord = textAt(range);
}

void SpellingReview::populateGuesses(KstvTextRange range)
{
    m_suggestions.clear();
    if (!range.found())
        return;
    if (m_mode == Mode::Spelling) {
        m_suggestions = SpellChecker::forCurrentThread().guesses(textAt(range));
        return;
    }
    for (const QVariant& detail : m_parser->getGrammarDetails())
        m_suggestions.append(detail.toMap().value(QStringLiteral("NSGrammarUserDescription")).toString());
}

KstvTextRange SpellingReview::popRange()
{
    if (m_stack.empty())
        return {};
    const KstvTextRange range = m_stack.back();
    m_stack.pop_back();
    return range;
}

void SpellingReview::next()
{
    if (!m_parser)
        return;
    // With no errors at all there is nothing to step to either.
    const std::int32_t count = m_mode == Mode::Spelling ? m_spellingCount : m_grammarCount;
    // The position counts from 1, so at 3 of 3 this beeps and leaves the parser where it is.
    if (m_currentError >= count) {
        Q_EMIT beep();
        return;
    }
    ++m_currentError;
    const KstvTextRange range = nextOfMode();
    populateExtractField(range);
    populateGuesses(range);
    pushRange(range);
    Q_EMIT changed();
}

void SpellingReview::previous()
{
    if (!m_parser)
        return;
    if (m_currentError <= 1) {
        Q_EMIT beep();
        return;
    }
    // The top of the stack is the current error, the one below it the target. With A, B, C shown,
    // C and B are popped, the parser goes back to B and B is pushed again, leaving A, B at
    // position 2.
    --m_currentError;
    (void)popRange();
    const KstvTextRange range = popRange();
    if (!range.found()) {
        Q_EMIT beep();
        Q_EMIT changed();
        return;
    }
    m_parser->spellingCursorBackTo(range);
    populateExtractField(range);
    populateGuesses(range);
    pushRange(range);
    Q_EMIT changed();
}

void SpellingReview::learnSpelling()
{
    if (!m_parser || !learnEnabled())
        return;
    // Copied because next() below overwrites m_currentWord before the signal is sent.
    const std::optional<QString> learned = m_currentWord;
    if (learned) {
        if (Result<void> saved = SpellChecker::learnWord(*learned); !saved)
            Log::line(0, saved.error().message);
    }
    const std::int32_t position = m_currentError;
    refreshForCurrentPage();
    m_stack.clear();
    // Starting from 0, the next() calls replay the steps and rebuild the stack. At 3 of 5, if
    // learning leaves 4 errors, three calls end at 3 of 4; from 5 of 5 the fifth call only beeps
    // and the position stays 4.
    m_currentError = 0;
    if (m_spellingCount != 0) {
        m_parser->spellingCursorBackTo(KstvTextRange { 0, 0 });
        for (std::int32_t i = 0; i < position; ++i)
            next();
    } else {
        populateExtractField(KstvTextRange {});
        populateGuesses(KstvTextRange {});
    }
    Q_EMIT changed();
    Q_EMIT didLearnWord(learned);
}

void SpellingReview::switchMode(Mode mode)
{
    if (!m_parser || m_forWord)
        return;
    m_mode = mode;
    m_parser->spellingCursorBackTo(KstvTextRange { 0, 0 });
    m_currentError = 1;
    m_currentWord.reset();
    // These ranges were shown before the switch, and previous() must not return to them.
    m_stack.clear();
    const KstvTextRange range = firstOfMode();
    populateExtractField(range);
    populateGuesses(range);
    pushRange(range);
    Q_EMIT changed();
}

#include "moc_SpellingReview.cpp"
