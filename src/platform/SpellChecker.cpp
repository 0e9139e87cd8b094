/*
 * Checks words with one Hunspell object per thread, while the language and learned words are
 * shared by the whole process under a mutex. A change to either bumps an atomic generation, and a
 * thread's checker compares its own copy of that number in `sync()` before it spells or suggests.
 * On a difference it takes the lock, reloads the dictionary if needed and adds the learned words
 * again. `nextMisspelling` splits the text with an ICU word iterator and hands the letter words to
 * Hunspell. Text is converted to the dictionary's own encoding on the way in, and suggestions are
 * converted back.
 */
#include "platform/SpellChecker.h"

#include "platform/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QMutex>
#include <QMutexLocker>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <hunspell.hxx>
#include <unicode/ubrk.h>

#include <atomic>
#include <mutex>

namespace {

// The system's folders, then any added by the application.
QStringList& dictionaryFolderList()
{
    // Order matters: a language found in two folders is taken from the earlier one.
    static QStringList folders = {
        QStringLiteral("/usr/share/hunspell"),
        QStringLiteral("/usr/share/myspell"),
        QStringLiteral("/usr/share/myspell/dicts"),
    };
    return folders;
}

QMutex& dictionaryFolderMutex()
{
    static QMutex mutex;
    return mutex;
}

// Returns a copy, so callers can go through the folders and touch the disk without holding the
// lock.
QStringList dictionaryFolders()
{
    QMutexLocker locker(&dictionaryFolderMutex());
    return dictionaryFolderList();
}

// The process-wide part: the language every thread's checker follows and the learned words.
struct SharedState {
    // Guards the other members; functions ending in `Locked` expect it to be held already.
    QMutex mutex;
    QString language = QStringLiteral("en_US");
    QStringList learnedWords;
    bool learnedLoaded = false;
    // Bumped when checkers must load their dictionary afresh (a word was unlearned).
    quint64 reloadCount = 0;
};

// Bumped on every change a thread's checker must pick up at its next call; read without the lock
// on every check.
std::atomic<quint64> g_generation { 1 };

// Hunspell keeps one process-wide table for UTF-8 dictionaries with an unguarded use count,
// taken in every Hunspell object's constructor and given back in its destructor: two threads
// creating or destroying their checkers at once lose counts, and the table is freed while in use
// or freed twice. Every Hunspell object is therefore made and destroyed under this lock. It has
// no destructor to run, so a thread ending during the process's exit can still take it.
constinit std::mutex g_hunspellLifetime;

SharedState& shared()
{
    static SharedState state;
    return state;
}

// Gives the path without its suffix, for example "/usr/share/hunspell/en_US". Both files must be
// in the same folder; an .aff in one and a .dic in another do not make a pair.
std::optional<QString> findDictionaryBase(const QString& language)
{
    for (const QString& folder : dictionaryFolders()) {
        const QString base = folder + u'/' + language;
        if (QFile::exists(base + QStringLiteral(".aff")) && QFile::exists(base + QStringLiteral(".dic")))
            return base;
    }
    return std::nullopt;
}

void loadLearnedWordsLocked(SharedState& state)
{
    if (state.learnedLoaded)
        return;
    // Set before the file is opened, so a missing file counts as an empty list and is not looked
    // for again.
    state.learnedLoaded = true;
    QFile file(SpellChecker::personalWordListPath());
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    for (const QString& line : lines) {
        const QString word = line.trimmed();
        // Skipping empty lines also drops the empty piece that `split` yields after the final
        // newline.
        if (!word.isEmpty() && !state.learnedWords.contains(word))
            state.learnedWords.append(word);
    }
}

// Writes the whole list, one word per line, so an empty list gives an empty file.
Result<void> saveLearnedWordsLocked(const SharedState& state)
{
    QByteArray bytes;
    for (const QString& word : state.learnedWords)
        bytes += word.toUtf8() + '\n';
    return AppPaths::writeFileAtomically(SpellChecker::personalWordListPath(), bytes);
}

bool containsDigit(QStringView word)
{
    for (QChar c : word) {
        if (c.isDigit())
            return true;
    }
    return false;
}

} // namespace

// One thread's checker: the dictionary, what it was loaded from, and the word iterator. The
// `loaded...` members record the shared state last applied, which `sync()` compares with the
// current one.
struct SpellChecker::Private {
    std::unique_ptr<Hunspell> hunspell;
    QString loadedLanguage;
    quint64 loadedGeneration = 0;
    quint64 loadedReloadCount = 0;
    // Whether words go to and from Hunspell as UTF-8; otherwise `encodingName` selects the
    // converter.
    bool utf8 = true;
    QByteArray encodingName;
    // Opened at the first search and kept; it refers to the caller's text, so each search must set
    // its own before moving it.
    UBreakIterator* words = nullptr;

    ~Private()
    {
        if (words)
            ubrk_close(words);
        // Reset here explicitly, because the member's own destructor would run without the
        // lifetime lock.
        dropHunspell();
    }

    void dropHunspell()
    {
        std::lock_guard guard(g_hunspellLifetime);
        hunspell.reset();
    }

    void loadHunspell(const QString& base)
    {
        std::lock_guard guard(g_hunspellLifetime);
        hunspell = std::make_unique<Hunspell>(QFile::encodeName(base + QStringLiteral(".aff")).constData(),
            QFile::encodeName(base + QStringLiteral(".dic")).constData());
    }

    // Follows the shared language and learned words; false when no dictionary can be used.
    bool sync()
    {
        SharedState& state = shared();
        // The common path takes no lock. A checker without a dictionary does not stop here, so it
        // looks for one again at each call and finds a folder added later.
        if (hunspell && loadedGeneration == g_generation.load())
            return true;
        QMutexLocker locker(&state.mutex);
        loadLearnedWordsLocked(state);
        // A newly learned word alone matches none of these, so the loaded dictionary is kept and
        // the word is just added below.
        if (!hunspell || loadedLanguage != state.language || loadedReloadCount != state.reloadCount) {
            dropHunspell();
            loadedLanguage = state.language;
            loadedReloadCount = state.reloadCount;
            const std::optional<QString> base = findDictionaryBase(state.language);
            if (!base)
                return false;
            loadHunspell(*base);
            // The encoding comes from the dictionary itself, so it must be read again after each
            // load; an empty name is treated as UTF-8.
            encodingName = QByteArray::fromStdString(hunspell->get_dict_encoding());
            utf8 = encodingName.isEmpty() || encodingName.compare("UTF-8", Qt::CaseInsensitive) == 0;
        }
        // A fresh Hunspell object knows none of the learned words, so the whole list is added, not
        // just the newest word.
        for (const QString& word : std::as_const(state.learnedWords))
            hunspell->add(toDictionary(word));
        // Generation bumps happen under `state.mutex`, which is still held, so this number belongs
        // to exactly the state applied above.
        loadedGeneration = g_generation.load();
        return true;
    }

    std::string toDictionary(const QString& word) const
    {
        QString normalised = word;
        // Dictionaries spell contractions with the ASCII apostrophe.
        normalised.replace(QChar(0x2019), u'\'');
        if (utf8)
            return normalised.toUtf8().toStdString();
        QStringEncoder encoder(encodingName.constData());
        // With no converter for the dictionary's encoding, UTF-8 bytes are passed instead;
        // `fromDictionary` falls back the same way.
        if (!encoder.isValid())
            return normalised.toUtf8().toStdString();
        const QByteArray bytes = encoder.encode(normalised);
        return bytes.toStdString();
    }

    QString fromDictionary(const std::string& text) const
    {
        if (utf8)
            return QString::fromStdString(text);
        QStringDecoder decoder(encodingName.constData());
        if (!decoder.isValid())
            return QString::fromStdString(text);
        return decoder.decode(QByteArray::fromStdString(text));
    }

    bool spell(const QString& word) { return hunspell->spell(toDictionary(word)); }
};

SpellChecker::SpellChecker()
    : d(std::make_unique<Private>())
{
}

SpellChecker::~SpellChecker() = default;

SpellChecker& SpellChecker::forCurrentThread()
{
    // Created at the thread's first call and destroyed when the thread ends, so the reference must
    // not be passed to another thread.
    thread_local SpellChecker checker;
    return checker;
}

QStringList SpellChecker::availableLanguages()
{
    QStringList languages;
    for (const QString& folder : dictionaryFolders()) {
        const QDir dir(folder);
        const QStringList affixFiles = dir.entryList({ QStringLiteral("*.aff") }, QDir::Files);
        for (const QString& affix : affixFiles) {
            // Drops the four characters of ".aff": "en_US.aff" becomes "en_US".
            const QString language = affix.chopped(4);
            if (dir.exists(language + QStringLiteral(".dic")) && !languages.contains(language))
                languages.append(language);
        }
    }
    languages.sort();
    return languages;
}

QString SpellChecker::displayName(const QString& language)
{
    const QLocale locale(language);
    // `QLocale` turns a code it does not know into the C locale; the raw code is then the best
    // name there is.
    if (locale.language() == QLocale::C)
        return language;
    const QString name = QLocale::languageToString(locale.language());
    // A bare code such as "de" names no territory, so the one `QLocale` would fill in is left out.
    if (!language.contains(u'_') && !language.contains(u'-'))
        return name;
    return QStringLiteral("%1 (%2)").arg(name, QLocale::territoryToString(locale.territory()));
}

void SpellChecker::addDictionaryFolder(const QString& folder)
{
    QMutexLocker locker(&dictionaryFolderMutex());
    if (!dictionaryFolderList().contains(folder))
        dictionaryFolderList().append(folder);
}

bool SpellChecker::setLanguage(const QString& language)
{
    // Looked up before the state lock is taken, so the disk is not searched while other threads
    // wait for it.
    if (!findDictionaryBase(language))
        return false;
    SharedState& state = shared();
    QMutexLocker locker(&state.mutex);
    if (state.language == language)
        return true;
    state.language = language;
    // Without this, checkers would stay on the lock-free path in `sync()` and keep the old
    // language.
    g_generation.fetch_add(1);
    return true;
}

QString SpellChecker::language()
{
    SharedState& state = shared();
    QMutexLocker locker(&state.mutex);
    return state.language;
}

QString SpellChecker::personalWordListPath() { return AppPaths::dataFolder() + QStringLiteral("/LearnedWords.txt"); }

Result<void> SpellChecker::learnWord(const QString& word)
{
    const QString trimmedWord = word.trimmed();
    // The file holds one word per line, so a line break inside a word would come back as two
    // words. Inner spaces are accepted.
    if (trimmedWord.isEmpty() || trimmedWord.contains(u'\n'))
        return makeError(ErrorKind::InvalidInput, QStringLiteral("Only a single word can be learned."));
    SharedState& state = shared();
    QMutexLocker locker(&state.mutex);
    loadLearnedWordsLocked(state);
    if (state.learnedWords.contains(trimmedWord))
        return {};
    // The word is in force even if the save below fails; the caller then gets the error.
    state.learnedWords.append(trimmedWord);
    g_generation.fetch_add(1);
    return saveLearnedWordsLocked(state);
}

bool SpellChecker::hasLearnedWord(const QString& word)
{
    SharedState& state = shared();
    QMutexLocker locker(&state.mutex);
    loadLearnedWordsLocked(state);
    return state.learnedWords.contains(word.trimmed());
}

Result<void> SpellChecker::unlearnWord(const QString& word)
{
    SharedState& state = shared();
    QMutexLocker locker(&state.mutex);
    loadLearnedWordsLocked(state);
    // A word that is not in the list counts as success, and nothing is written.
    if (!state.learnedWords.removeOne(word.trimmed()))
        return {};
    // Hunspell cannot forget an added word reliably, so checkers reload their dictionary.
    ++state.reloadCount;
    // Both counters are needed: the generation gets checkers past the fast path in `sync()`, and
    // `reloadCount` makes them drop the dictionary there.
    g_generation.fetch_add(1);
    return saveLearnedWordsLocked(state);
}

// For "teh cat" from 0, the first segment is "teh" and the answer is start 0, length 3. From 1,
// inside that word, the search moves on to offset 3 and checks only "cat".
std::optional<TextSpan> SpellChecker::nextMisspelling(QStringView text, qsizetype from)
{
    if (from < 0)
        from = 0;
    // ICU offsets are 32-bit, so longer text is refused rather than cut.
    if (from >= text.size() || text.size() > std::numeric_limits<int32_t>::max() || !d->sync() || !d->hunspell)
        return std::nullopt;

    UErrorCode status = U_ZERO_ERROR;
    const auto* units = reinterpret_cast<const UChar*>(text.utf16());
    const auto length = int32_t(text.size());
    if (!d->words) {
        d->words = ubrk_open(UBRK_WORD, "en_US", units, length, &status);
    } else {
        ubrk_setText(d->words, units, length, &status);
    }
    if (U_FAILURE(status) || !d->words)
        return std::nullopt;

    // A word that began before `from` has been checked already.
    int32_t start = ubrk_isBoundary(d->words, int32_t(from)) ? int32_t(from) : ubrk_current(d->words);
    while (start != UBRK_DONE && start < length) {
        const int32_t end = ubrk_next(d->words);
        if (end == UBRK_DONE)
            break;
        const int32_t rule = ubrk_getRuleStatus(d->words);
        // Spaces, punctuation and numbers have lower status values, kana and ideographs higher
        // ones, so those segments are skipped.
        const bool isWord = rule >= UBRK_WORD_LETTER && rule < UBRK_WORD_LETTER_LIMIT;
        if (isWord) {
            const QStringView word = text.sliced(start, end - start);
            const bool isSchemeName = text.sliced(end).startsWith(u"://");
            if (!isSchemeName && !containsDigit(word) && !d->spell(word.toString()))
                return TextSpan { start, end - start };
        }
        start = end;
    }
    return std::nullopt;
}

bool SpellChecker::isCorrect(const QString& word)
{
    // Without a dictionary, words count as correct, so nothing is marked as misspelled.
    if (!d->sync() || !d->hunspell)
        return true;
    return d->spell(word);
}

QStringList SpellChecker::guesses(const QString& word)
{
    if (!d->sync() || !d->hunspell)
        return {};
    QStringList result;
    for (const std::string& guess : d->hunspell->suggest(d->toDictionary(word)))
        result.append(d->fromDictionary(guess));
    return result;
}
