#pragma once

#include "parse/KstvTextRange.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class KstvParser;

/// The review of one page's spelling or grammar errors, one at a time, without widgets: the
/// extract around the current error with the error marked, the guesses or grammar descriptions,
/// the position among the page's errors, stepping forward and back, and learning a word. The
/// review dialog in gui/ shows it.
///
/// The page text comes from the content the scan kept; a page without kept content is fetched on
/// a worker thread while the review shows its busy state, so the window never waits for the
/// network. Ranges are UTF-16 offsets into the page text.
class SpellingReview final : public QObject {
    Q_OBJECT
public:
    enum class Mode { Spelling = 12, Grammar = 13 };
    enum class State {
        /// No page opened yet.
        Empty,
        /// Waiting for the page to be fetched.
        Loading,
        /// A page is open.
        Open,
        /// The last page asked for could not be read; nothing is shown.
        Failed,
    };
    /// The page to review: its URL and the content the scan kept (empty: fetch it).
    struct Page {
        QString url;
        QByteArray keptContent;
    };
    /// Code units of page text shown on each side of the error.
    static constexpr qint64 extractContext = 25;

    explicit SpellingReview(QObject* parent = nullptr);
    ~SpellingReview() override;

    /// Opens the review of a page: with a word, only that word's occurrences (in spelling mode);
    /// without, every error of the page in the mode last chosen.
    void showForPageForWord(const Page& page, const std::optional<QString>& word);
    void next();
    void previous();
    /// Teaches the spell checker the current word, counts again and returns to the same position.
    void learnSpelling();
    /// Starts again at the first error of the mode.
    void switchMode(Mode mode);

    State state() const { return m_state; }
    QString url() const { return m_url; }
    Mode mode() const { return m_mode; }
    std::optional<QString> forWord() const { return m_forWord; }
    /// Whether the mode may be changed (not while a word is under review).
    bool modeChoiceEnabled() const { return !m_forWord.has_value(); }
    bool learnEnabled() const { return m_mode == Mode::Spelling; }
    /// "...extract..." around the current error; empty when no error is shown.
    QString extractText() const { return m_extract; }
    /// The error inside `extractText()`.
    qint64 selectionStart() const { return m_selectionStart; }
    qint64 selectionLength() const { return m_selectionLength; }
    /// "%i of %i" or the mode's no-errors text.
    QString infoText() const;
    /// Guesses in spelling mode, grammar descriptions in grammar mode.
    QStringList suggestions() const { return m_suggestions; }
    std::int32_t spellingCount() const { return m_spellingCount; }
    std::int32_t grammarCount() const { return m_grammarCount; }
    std::int32_t currentError() const { return m_currentError; }
    std::optional<QString> currentWord() const { return m_currentWord; }
    const QString& textContent() const { return m_textContent; }

Q_SIGNALS:
    /// Anything shown changed.
    void changed();
    /// A step beyond the first or last error, or a review with nothing to step to.
    void beep();
    /// A page is open and ready to be shown.
    void opened();
    /// The page could not be read.
    void openFailed(const QString& url);
    /// A word was learned (none when no word was current).
    void didLearnWord(const std::optional<QString>& word);

private:
    void pageArrived(std::unique_ptr<KstvParser> parser);
    void refreshForCurrentPage();
    KstvTextRange firstOfMode();
    KstvTextRange nextOfMode();
    KstvTextRange skipToWord(KstvTextRange range);
    QString textAt(KstvTextRange range) const;
    void populateExtractField(KstvTextRange range);
    void populateGuesses(KstvTextRange range);
    void pushRange(KstvTextRange range) { m_stack.push_back(range); }
    KstvTextRange popRange();
    void setState(State state);

    State m_state = State::Empty;
    QString m_url;
    Mode m_mode = Mode::Spelling;
    std::optional<QString> m_forWord;
    std::unique_ptr<KstvParser> m_parser;
    QString m_textContent;
    std::optional<QString> m_currentWord;
    std::int32_t m_spellingCount = 0;
    std::int32_t m_grammarCount = 0;
    std::int32_t m_currentError = 0;
    std::vector<KstvTextRange> m_stack;
    QString m_extract;
    qint64 m_selectionStart = 0;
    qint64 m_selectionLength = 0;
    QStringList m_suggestions;
    // Bumped by every opening, so a fetch that arrives after a newer opening is dropped.
    std::uint64_t m_openings = 0;
};
