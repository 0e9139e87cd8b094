/*
 * Reads a login page's bytes in one pass, without building a tree, and collects an entry for each
 * closed input tag as well as the form's action. `KeywordRecogniser` spots a word byte by byte,
 * and `AttributeValueReader` then takes over to read the value after it; `parse` steers them
 * according to whether it is in a comment, an input tag, a form tag or between tags.
 * `initWithData` picks the encoding before parsing, because values are decoded as they are found.
 * `loginPostUrl` later turns the action into the URL to post to, or falls back to the configured
 * one.
 */
#include "parse/KstvFormFieldParser.h"

#include "model/UrlStrings.h"
#include "platform/Log.h"
#include "platform/Url.h"

#include <array>

namespace {

constexpr qsizetype kValueBytes = 998;

bool isWhiteSpace(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

// Changes ASCII letters only, so the bytes of multi-byte characters pass unchanged whatever the
// locale.
char lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c; }

// Advances on each byte; complete when the whole word has been seen, letters in either case.
// None of the words has a prefix that recurs inside it, so a mismatch only needs to check whether
// the byte starts the word again.
class KeywordRecogniser {
public:
    // Keeps the pointer, so the word must outlive the recogniser. It must also be lower case,
    // since only the incoming byte is lowered.
    explicit KeywordRecogniser(const char* word)
        : m_word(word)
        , m_length(qsizetype(std::char_traits<char>::length(word)))
    {
    }

    bool feed(char c)
    {
        if (lower(c) == m_word[m_matched]) {
            if (++m_matched == m_length) {
                m_matched = 0;
                return true;
            }
            return false;
        }
        // In "<<input" the second "<" breaks the match but begins a new one, so the count becomes
        // 1, not 0.
        m_matched = lower(c) == m_word[0] ? 1 : 0;
        return false;
    }
    void reset() { m_matched = 0; }

private:
    const char* m_word;
    qsizetype m_length;
    // Stays below `m_length` between calls, as a completed word sets it back to 0, so it is a
    // valid index into the word.
    qsizetype m_matched = 0;
};

// The attribute value rule of the page parser: after the attribute name, optional white space,
// "=", optional white space, then a quoted value ending at its quote or an unquoted value ending
// at white space; any value ends at ">". The value is cut at the buffer's size.
class AttributeValueReader {
public:
    enum class Step {
        Continue, ///< the byte was taken (or the reader is idle)
        Done, ///< a value ended; read it with `value()`
        Abandoned, ///< the name was not followed by "="
    };

    bool isActive() const { return m_phase != Phase::Idle; }
    void start()
    {
        m_phase = Phase::AwaitingEquals;
        m_length = 0;
    }
    void reset() { m_phase = Phase::Idle; }

    // For the bytes ` = "ab"` after a name, the spaces and "=" are skipped, the quote is
    // remembered, "a" and "b" are stored, and the closing quote gives Done with length 2.
    Step feed(char c)
    {
        switch (m_phase) {
        case Phase::Idle:
            return Step::Continue;
        case Phase::AwaitingEquals:
            if (isWhiteSpace(c))
                return Step::Continue;
            if (c == '=') {
                m_phase = Phase::AwaitingValue;
                return Step::Continue;
            }
            m_phase = Phase::Idle;
            return Step::Abandoned;
        case Phase::AwaitingValue:
            if (isWhiteSpace(c))
                return Step::Continue;
            // Nothing has been stored since `start`, so this ends as an empty value of length 0.
            if (c == '>')
                return finish();
            if (c == '"' || c == '\'') {
                m_quote = c;
                m_phase = Phase::Quoted;
                return Step::Continue;
            }
            m_phase = Phase::Unquoted;
            append(c);
            return Step::Continue;
        case Phase::Quoted:
            if (c == m_quote || c == '>')
                return finish();
            append(c);
            return Step::Continue;
        case Phase::Unquoted:
            if (isWhiteSpace(c) || c == '>')
                return finish();
            append(c);
            return Step::Continue;
        }
        return Step::Continue;
    }

    // Not ended by a zero byte, and bytes of an earlier, longer value may follow, so it must be
    // read with `length()`. Both keep their content after Done until the next `start`.
    const char* value() const { return m_buffer.data(); }
    qsizetype length() const { return m_length; }

private:
    enum class Phase { Idle, AwaitingEquals, AwaitingValue, Quoted, Unquoted };

    void append(char c)
    {
        // Bytes beyond the limit are dropped, but the reader stays in its phase until the value
        // ends, so the rest of a long value is not taken for attributes.
        if (m_length < kValueBytes)
            m_buffer[size_t(m_length++)] = c;
    }
    Step finish()
    {
        m_phase = Phase::Idle;
        return Step::Done;
    }

    Phase m_phase = Phase::Idle;
    char m_quote = '"';
    std::array<char, kValueBytes> m_buffer {};
    qsizetype m_length = 0;
};

// Fills in the scheme's default, so that an https URL without a port equals one with port 443. A
// URL with no port and a scheme other than http or https gives -1.
int effectivePort(const Url& url)
{
    if (const std::optional<int> port = url.port())
        return *port;
    const QString scheme = url.scheme().toLower();
    if (scheme == u"https")
        return 443;
    if (scheme == u"http")
        return 80;
    return -1;
}

} // namespace

KstvFormFieldParser::KstvFormFieldParser(const QByteArray& data, const QString& pageUrl)
    : m_data(data)
    , m_pageUrl(pageUrl)
{
    m_collection.reserve(100);
}

std::unique_ptr<KstvFormFieldParser> KstvFormFieldParser::initWithData(const QByteArray& data, const QString& pageUrl)
{
    if (data.isEmpty()) {
        Log::line(1, QStringLiteral("parser initiated with nil or no data"));
        return nullptr;
    }
    std::unique_ptr<KstvFormFieldParser> parser(new KstvFormFieldParser(data, pageUrl));
    if (const TextEncoding declared = TextDecoder::encodingDeclaredByPage(data); declared != TextEncodings::None)
        parser->m_decoder.setUseEncoding(declared);
    parser->parse();
    return parser;
}

// The modes are tried in a fixed order: comment, input tag, form tag, text between tags. So a tag
// inside a comment is not seen, and a "<" inside an input tag starts nothing.
void KstvFormFieldParser::parse()
{
    KeywordRecogniser commentStart("<!--");
    KeywordRecogniser inputStart("<input");
    KeywordRecogniser actionWord("action");
    KeywordRecogniser hiddenWord("hidden");
    KeywordRecogniser nameWord("name");
    KeywordRecogniser valueWord("value");
    AttributeValueReader actionReader;
    AttributeValueReader nameReader;
    AttributeValueReader valueReader;

    bool inComment = false;
    bool inFormTag = false;
    bool inInputTag = false;
    bool hidden = false;
    // "<form" allows white space between "<" and the name: the number of letters of "form" seen
    // since the last "<" (after optional white space), or -1 when no tag name can start here.
    int formLetters = -1;
    char previous = 0;
    char beforePrevious = 0;

    const char* bytes = m_data.constData();
    const qsizetype length = m_data.size();
    for (qsizetype counter = 0; counter < length; ++counter) {
        const char c = bytes[counter];

        if (inComment) {
            if (c == '>' && previous == '-' && beforePrevious == '-')
                inComment = false;
            beforePrevious = previous;
            previous = c;
            continue;
        }

        if (inInputTag) {
            // Fed with every byte of the tag before a reader can take it, so `type="hidden"` is
            // found although no reader handles `type`.
            if (hiddenWord.feed(c))
                hidden = true;
            // At most one reader is active, because a new one starts only when neither holds the
            // byte.
            AttributeValueReader* active
                = nameReader.isActive() ? &nameReader : (valueReader.isActive() ? &valueReader : nullptr);
            // Starts as Abandoned so that a byte no reader holds goes to the recognisers below.
            AttributeValueReader::Step step = AttributeValueReader::Step::Abandoned;
            if (active) {
                step = active->feed(c);
                if (step == AttributeValueReader::Step::Continue)
                    continue;
                if (step == AttributeValueReader::Step::Done) {
                    if (active == &nameReader)
                        addNameToCollection(nameReader.value(), nameReader.length());
                    else
                        addValueToCollection(valueReader.value(), valueReader.length());
                }
            }
            // A name not followed by "=" gives its byte back to the recognisers.
            if (step == AttributeValueReader::Step::Abandoned) {
                if (nameWord.feed(c)) {
                    valueWord.reset();
                    nameReader.start();
                    continue;
                }
                if (valueWord.feed(c)) {
                    nameWord.reset();
                    valueReader.start();
                    continue;
                }
            }
            // Also reached when this ">" has just ended a value: in `<input name=user>` one byte
            // closes both the value and the tag. A tag cut off by the end of the data adds no
            // entry.
            if (c == '>') {
                // The mark has to be set before `underlineData`, which stores the entry and
                // empties it for the next tag.
                if (hidden)
                    addHiddenToCollection();
                underlineData();
                inInputTag = false;
            }
            continue;
        }

        if (inFormTag) {
            if (c != '<') {
                if (actionReader.isActive()) {
                    // An empty action leaves `m_formAction` as it was. A later non-empty one
                    // replaces it, so on a page with several forms the last one wins.
                    if (actionReader.feed(c) == AttributeValueReader::Step::Done && actionReader.length() > 0) {
                        m_formAction
                            = m_decoder.unescapedStringFromBufferLength(actionReader.value(), actionReader.length());
                        if (Log::enabled(2))
                            Log::line(2,
                                QStringLiteral("buffer is %1 bytes long, string is %2")
                                    .arg(actionReader.length())
                                    .arg(*m_formAction));
                    }
                } else if (actionWord.feed(c)) {
                    actionReader.start();
                }
                continue;
            }
            // The form tag ends at the next "<", which is then read as the start of a tag.
            actionReader.reset();
            actionWord.reset();
            inFormTag = false;
        }

        beforePrevious = previous;
        previous = c;
        if (commentStart.feed(c)) {
            inComment = true;
            // Zeroed so that the dashes of the opening do not count towards the end: "<!-->"
            // leaves the comment open.
            previous = beforePrevious = 0;
            inputStart.reset();
            formLetters = -1;
            continue;
        }
        if (inputStart.feed(c)) {
            inInputTag = true;
            // State left by the previous input tag is cleared, or a hidden field would mark the
            // next one hidden too.
            hidden = false;
            hiddenWord.reset();
            nameWord.reset();
            valueWord.reset();
            nameReader.reset();
            valueReader.reset();
            formLetters = -1;
            continue;
        }

        if (c == '<') {
            formLetters = 0;
            continue;
        }
        if (formLetters < 0)
            continue;
        // The byte after the fourth letter decides. For "< form action" the count stays 0 over the
        // first space, reaches 4 at "m", and the next space opens the tag. In "<formula" the "u"
        // rejects it, and "<form>" has no attributes to read.
        if (formLetters == 4) {
            formLetters = -1;
            if (isWhiteSpace(c)) {
                inFormTag = true;
                actionWord.reset();
                actionReader.reset();
            }
            continue;
        }
        if (formLetters == 0 && isWhiteSpace(c))
            continue;
        // The count is 0 to 3 here, as -1 and 4 were handled above, so the index stays within
        // "form".
        if (lower(c) == "form"[formLetters])
            ++formLetters;
        else
            formLetters = -1;
    }
}

void KstvFormFieldParser::addNameToCollection(const char* buffer, qsizetype length)
{
    m_currentDictionary.insert(QStringLiteral("name"), m_decoder.unescapedStringFromBufferLength(buffer, length));
}

void KstvFormFieldParser::addValueToCollection(const char* buffer, qsizetype length)
{
    m_currentDictionary.insert(QStringLiteral("value"), m_decoder.unescapedStringFromBufferLength(buffer, length));
}

// The key is present only for hidden inputs; the others get no such key rather than a false one.
void KstvFormFieldParser::addHiddenToCollection() { m_currentDictionary.insert(QStringLiteral("hidden"), true); }

// Runs once for each closed input tag, so a tag with neither name nor value still adds an entry.
void KstvFormFieldParser::underlineData()
{
    m_collection.append(m_currentDictionary);
    m_currentDictionary.clear();
}

// Scheme, host and port must all match. A URL that is relative or does not parse matches nothing,
// not even itself.
bool KstvFormFieldParser::isSameOrigin(const QString& first, const QString& second)
{
    const std::optional<Url> a = Url::parse(first);
    const std::optional<Url> b = Url::parse(second);
    // Without an authority there is no host, and two empty hosts would compare equal.
    if (!a || !b || !a->isAbsolute() || !b->isAbsolute() || !a->hasAuthority() || !b->hasAuthority())
        return false;
    return a->scheme().compare(b->scheme(), Qt::CaseInsensitive) == 0
        && a->host().compare(b->host(), Qt::CaseInsensitive) == 0 && effectivePort(*a) == effectivePort(*b);
}

// The action is resolved against the configured URL, not the page's: configured path
// "/admin/index.php" and action "login.php" give "/admin/login.php". The result is used only when
// it shares the login page's origin; otherwise the configured URL is returned.
QString KstvFormFieldParser::loginPostUrl(const QString& configuredUrl) const
{
    if (!m_formAction)
        return configuredUrl;
    // When decoding yields nothing, the action is used as it was read.
    const QString action = UrlStrings::qbStringByRemovingPercentEncoding(*m_formAction).value_or(*m_formAction);
    const std::optional<Url> base = Url::parse(configuredUrl);
    std::optional<Url> target = base ? base->resolved(action) : std::nullopt;
    // A second try for an action that does not resolve in its decoded form, now with the text
    // encoded first.
    if (!target && base)
        target = base->resolved(UrlStrings::encodedURLString(action));
    // The origin is compared with the page the form came from; the configured URL stands in only
    // when there is no page URL.
    const QString loginPage = m_pageUrl.isEmpty() ? configuredUrl : m_pageUrl;
    if (target && isSameOrigin(target->absoluteString(), loginPage))
        return target->absoluteString();
    Log::line(1,
        QStringLiteral(
            "The login form's action leads to another server; the login is posted to the configured URL instead."));
    return configuredUrl;
}
