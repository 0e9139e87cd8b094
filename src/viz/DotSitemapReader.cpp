/*
 * Turns DOT text into edge rows in one forward pass: readFile() decodes the bytes, readHeading()
 * takes what stands before the first opening brace, and BodyReader gathers the body statement by
 * statement. Both readers draw on one Tokenizer, which keeps a view of the text and a single token
 * of lookahead, so the text must outlive it and the heading must be read before the body. They
 * report into one Problems object that writes straight into the graph being returned. A problem
 * does not stop the reading; a refusal depends only on the braces found and on whether a row came
 * out.
 */
#include "viz/DotSitemapReader.h"

#include "platform/Log.h"

#include <QFile>
#include <QStringDecoder>

#include <optional>

namespace {

// Bounds the list for badly broken input: 100 problems are listed, the 101st adds the closing
// notice, and later ones are only counted, so the list holds at most 101 lines.
constexpr int maxProblems = 100;

// Keywords have no kind of their own: they arrive as Id and are told apart by their text where a
// heading or statement begins. End is answered again on each call past the end of the text.
enum class TokenKind {
    Id,
    EdgeOperator,
    OpenBrace,
    CloseBrace,
    OpenBracket,
    CloseBracket,
    Equals,
    Comma,
    Semicolon,
    Colon,
    Plus,
    End,
};

// `text` is filled for Id and EdgeOperator only. `line` is where the token starts; the tokenizer
// may already be further on, so messages about a token use this line.
struct Token {
    TokenKind kind = TokenKind::End;
    QString text;
    int line = 1;
};

// Numbers and caps the messages. The list belongs to the caller and must outlive this object.
class Problems {
public:
    explicit Problems(QStringList& lines)
        : m_lines(lines)
    {
    }

    void add(int line, const QString& text)
    {
        if (m_quiet)
            return;
        ++m_count;
        if (m_count <= maxProblems)
            m_lines.append(QStringLiteral("line %1: %2").arg(line).arg(text));
        else if (m_count == maxProblems + 1)
            m_lines.append(QStringLiteral("further problems are not listed"));
    }

    /// While quiet, nothing is recorded: for text read ahead and then read again.
    void setQuiet(bool quiet) { m_quiet = quiet; }

private:
    QStringList& m_lines;
    int m_count = 0;
    bool m_quiet = false;
};

// A NUL counts as space, so zero characters inside a text separate tokens and do not become part
// of an unquoted name.
bool isSpace(QChar c) { return c.isSpace() || c == QChar(0); }

// A lone CR is a line break too: DotSitemapWriter ends its lines with one.
bool isLineBreak(QChar c) { return c == u'\n' || c == u'\r'; }

// Splits DOT text into tokens. Every call consumes at least one character until the end, so no
// input can stall it. Beyond the DOT grammar, an unquoted name runs on over "/", ":", "?" and
// the like, so hand-written graphs of bare paths and URLs read as the names they look like.
class Tokenizer {
public:
    Tokenizer(QStringView text, Problems& problems)
        : m_text(text)
        , m_problems(problems)
    {
    }

    Token next()
    {
        // The position already lies past a peeked token, so it is handed out from here and
        // dropped, or it would be given twice.
        if (m_peeked) {
            Token token = std::move(*m_peeked);
            m_peeked.reset();
            return token;
        }
        return read();
    }

    // The reference holds only until next() takes the token. Repeated peeks read nothing further,
    // and problems met while looking ahead are not recorded again when next() hands the token out.
    const Token& peek()
    {
        if (!m_peeked)
            m_peeked = read();
        return *m_peeked;
    }

private:
    // Answers NUL past the end, so a look at the following character needs no bounds test. A NUL
    // in the text looks the same, which is why the loops end on m_position and not on this value.
    QChar at(qsizetype index) const { return index < m_text.size() ? m_text[index] : QChar(0); }

    // Counts a line break at m_position and steps over it (CR LF is one break).
    void stepOverCharacter()
    {
        // The CR of a CR LF pair is not counted; the LF is, on the next call. Text that may hold
        // breaks has to be crossed through here, or later line numbers fall behind.
        const QChar c = m_text[m_position];
        if (c == u'\n' || (c == u'\r' && at(m_position + 1) != u'\n'))
            ++m_line;
        ++m_position;
    }

    // Looks only at the character directly before: "#" in the first column starts a comment, while
    // "#" after a space starts a name.
    bool atLineStart() const { return m_position == 0 || isLineBreak(m_text[m_position - 1]); }

    // Runs between tokens only, so the "//" within an unquoted URL is not taken for a comment.
    void skipSpaceAndComments()
    {
        while (m_position < m_text.size()) {
            const QChar c = m_text[m_position];
            if (isSpace(c)) {
                stepOverCharacter();
            } else if (c == u'#' && atLineStart()) {
                skipToLineEnd();
            } else if (c == u'/' && at(m_position + 1) == u'/') {
                skipToLineEnd();
            } else if (c == u'/' && at(m_position + 1) == u'*') {
                skipBlockComment();
            } else {
                return;
            }
        }
    }

    void skipToLineEnd()
    {
        // Stops on the break and leaves it to stepOverCharacter(), which counts the line.
        while (m_position < m_text.size() && !isLineBreak(m_text[m_position]))
            ++m_position;
    }

    void skipBlockComment()
    {
        // Kept for the message: by the end of the text m_line has moved on from where the comment
        // opened.
        const int line = m_line;
        m_position += 2;
        while (m_position < m_text.size()) {
            if (m_text[m_position] == u'*' && at(m_position + 1) == u'/') {
                m_position += 2;
                return;
            }
            stepOverCharacter();
        }
        m_problems.add(line, QStringLiteral("a comment runs to the end of the text"));
    }

    Token read()
    {
        skipSpaceAndComments();
        Token token;
        // Taken after blanks and comments, so it is the token's own line. At the end of the text
        // the token goes out as it was made, with kind End.
        token.line = m_line;
        if (m_position >= m_text.size())
            return token;
        const QChar c = m_text[m_position];
        const QChar following = at(m_position + 1);
        auto single = [&](TokenKind kind) {
            ++m_position;
            token.kind = kind;
            return token;
        };
        // These characters are tried before bareText(), so ":" and "+" are tokens only where a
        // token starts; further inside an unquoted name both are ordinary characters.
        switch (c.unicode()) {
        case u'{':
            return single(TokenKind::OpenBrace);
        case u'}':
            return single(TokenKind::CloseBrace);
        case u'[':
            return single(TokenKind::OpenBracket);
        case u']':
            return single(TokenKind::CloseBracket);
        case u'=':
            return single(TokenKind::Equals);
        case u',':
            return single(TokenKind::Comma);
        case u';':
            return single(TokenKind::Semicolon);
        case u':':
            return single(TokenKind::Colon);
        case u'+':
            return single(TokenKind::Plus);
        case u'"':
            token.kind = TokenKind::Id;
            token.text = quotedText();
            return token;
        case u'<':
            token.kind = TokenKind::Id;
            token.text = htmlText();
            return token;
        default:
            break;
        }
        // One "-" does not decide: "->" and "--" are operators, while "-5" goes on to bareText()
        // and becomes a name.
        if (c == u'-' && (following == u'>' || following == u'-')) {
            m_position += 2;
            token.kind = TokenKind::EdgeOperator;
            token.text = following == u'>' ? QStringLiteral("->") : QStringLiteral("--");
            return token;
        }
        token.kind = TokenKind::Id;
        token.text = bareText();
        return token;
    }

    // A quoted string, and the strings joined to it with "+". In DOT a backslash escapes only a
    // double quote (and a line break, which it removes); "\\" is read as one backslash because
    // that is how the writer escapes one. Other backslashes stay, as Graphviz keeps them.
    QString quotedText()
    {
        // Gathers all joined parts: `"a" + "b"` gives one name, ab. Each turn of the loop starts
        // on an opening quote.
        QString text;
        for (;;) {
            const int line = m_line;
            ++m_position;
            bool closed = false;
            while (m_position < m_text.size()) {
                const QChar c = m_text[m_position];
                if (c == u'"') {
                    ++m_position;
                    closed = true;
                    break;
                }
                if (c == u'\\') {
                    // The pair is used up together, so in `\\"` the two backslashes give one and
                    // the quote after them closes the string.
                    const QChar escaped = at(m_position + 1);
                    if (escaped == u'"' || escaped == u'\\') {
                        text.append(escaped);
                        m_position += 2;
                        continue;
                    }
                    if (isLineBreak(escaped)) {
                        ++m_position;
                        stepOverCharacter();
                        if (escaped == u'\r' && at(m_position) == u'\n')
                            ++m_position;
                        continue;
                    }
                }
                text.append(c);
                stepOverCharacter();
            }
            // What was gathered still serves as the name. The position is at the end, so the next
            // token is End.
            if (!closed) {
                m_problems.add(line, QStringLiteral("a quoted name runs to the end of the text"));
                return text;
            }
            // Looks past the string for a "+" and another quote. When they are not there, position
            // and line go back to just after the string, and the next read() crosses the same
            // blanks and comments again. The look ahead is quiet so that an unclosed comment is
            // recorded by that second pass and not twice.
            const qsizetype afterString = m_position;
            const int lineAfterString = m_line;
            m_problems.setQuiet(true);
            skipSpaceAndComments();
            m_problems.setQuiet(false);
            if (at(m_position) == u'+') {
                ++m_position;
                skipSpaceAndComments();
                if (at(m_position) == u'"')
                    continue;
            }
            m_position = afterString;
            m_line = lineAfterString;
            return text;
        }
    }

    // Nested angle brackets are counted, and the outer pair is left out of the name: "<a<b>c>"
    // gives "a<b>c". If the last ">" is missing, the whole rest of the text becomes the name.
    QString htmlText()
    {
        const int line = m_line;
        const qsizetype start = ++m_position;
        int depth = 1;
        while (m_position < m_text.size()) {
            const QChar c = m_text[m_position];
            if (c == u'<') {
                ++depth;
            } else if (c == u'>' && --depth == 0) {
                return m_text.mid(start, m_position++ - start).toString();
            }
            stepOverCharacter();
        }
        m_problems.add(line, QStringLiteral("an HTML name runs to the end of the text"));
        return m_text.mid(start).toString();
    }

    // An edge operator ends a name even without spaces: "a->b" reads as a, "->" and b, while "a-b"
    // stays one name. The delimiter is not consumed; it is left for the next read().
    QString bareText()
    {
        const qsizetype start = m_position;
        while (m_position < m_text.size()) {
            const QChar c = m_text[m_position];
            if (isSpace(c) || c == u'"' || c == u'{' || c == u'}' || c == u'[' || c == u']' || c == u'=' || c == u','
                || c == u';')
                break;
            const QChar following = at(m_position + 1);
            if (m_position > start && c == u'-' && (following == u'>' || following == u'-'))
                break;
            ++m_position;
        }
        // A lone "-" followed by neither ">" nor "-" is still one character of a name.
        if (m_position == start)
            ++m_position;
        return m_text.mid(start, m_position - start).toString();
    }

    QStringView m_text;
    Problems& m_problems;
    qsizetype m_position = 0;
    int m_line = 1;
    std::optional<Token> m_peeked;
};

// DOT keywords count in any letter case, so "Digraph" and "SUBGRAPH" match as well.
bool isKeyword(const QString& text, QLatin1String keyword) { return text.compare(keyword, Qt::CaseInsensitive) == 0; }

// Reads the statements of a graph's body into edge rows.
class BodyReader {
public:
    BodyReader(Tokenizer& tokens, DotSitemapGraph& graph, Problems& problems)
        : m_tokens(tokens)
        , m_graph(graph)
        , m_problems(problems)
    {
    }

    /// Reads to the brace that closes the body; false when the text ends before any closing brace.
    bool read()
    {
        // Starts at 1 because readText() has already taken the body's opening brace.
        int depth = 1;
        bool closingBraceSeen = false;
        for (;;) {
            Token token = m_tokens.next();
            switch (token.kind) {
            case TokenKind::Id:
                takeName(std::move(token));
                break;
            case TokenKind::EdgeOperator:
                takeEdgeOperator(token);
                break;
            case TokenKind::OpenBracket:
                m_statement.colour = readAttributes(token.line);
                break;
            case TokenKind::Equals:
                takeGraphAttribute(token.line);
                break;
            case TokenKind::Semicolon:
                finishStatement(token.line);
                break;
            case TokenKind::OpenBrace:
                // The group cannot be an edge's end, but the names before it still count: "a -> b
                // -> { c }" keeps the row a, b. Clearing the flag first keeps finishStatement()
                // from reporting the same edge a second time.
                if (m_statement.expectingNode) {
                    m_problems.add(token.line, QStringLiteral("an edge to a group of nodes is not read"));
                    m_statement.expectingNode = false;
                }
                finishStatement(token.line);
                ++depth;
                break;
            case TokenKind::CloseBrace:
                finishStatement(token.line);
                closingBraceSeen = true;
                if (--depth == 0) {
                    // One token of lookahead is enough to tell that something follows; the rest is
                    // neither read nor checked.
                    if (m_tokens.peek().kind != TokenKind::End)
                        m_problems.add(
                            m_tokens.peek().line, QStringLiteral("text after the graph's closing brace is not read"));
                    return true;
                }
                break;
            case TokenKind::End:
                finishStatement(token.line);
                // With at least one closing brace seen, the rows stay and the gap is only
                // recorded: "{ { a -> b }" still gives its edge. With none at all, the answer is
                // false and readText() refuses the text.
                if (closingBraceSeen)
                    m_problems.add(token.line, QStringLiteral("the graph's body is not closed"));
                return closingBraceSeen;
            // The statement stays open, as if the token were absent: "a -> , b" still joins a to
            // b.
            case TokenKind::CloseBracket:
            case TokenKind::Comma:
            case TokenKind::Colon:
            case TokenKind::Plus:
                m_problems.add(token.line, QStringLiteral("a stray \"%1\" is passed over").arg(symbol(token.kind)));
                break;
            }
        }
    }

private:
    // The statement being gathered. `expectingNode` is set from an edge operator until the next
    // name; a name that comes while it is unset begins a new statement.
    struct Statement {
        QStringList names;
        QString connectionType;
        QString colour;
        bool expectingNode = false;
        // "graph", "node" or "edge" defaults, or a graph attribute: nothing to draw.
        bool attributesOnly = false;

        bool isEmpty() const { return names.isEmpty() && !expectingNode && !attributesOnly; }
    };

    static QString symbol(TokenKind kind)
    {
        switch (kind) {
        case TokenKind::CloseBracket:
            return QStringLiteral("]");
        case TokenKind::Comma:
            return QStringLiteral(",");
        case TokenKind::Colon:
            return QStringLiteral(":");
        case TokenKind::Plus:
            return QStringLiteral("+");
        default:
            return QString();
        }
    }

    // Semicolons are optional in DOT, so a name can end the statement before it: in "a -> b c ->
    // d" the name c finishes the row a, b and starts the next one. Keywords are looked for only at
    // the start of a statement, apart from "subgraph" after an operator, so "a -> node" leads to a
    // node called node.
    void takeName(Token token)
    {
        // Ends the edge here and passes over the subgraph's name, so that its "{" meets an empty
        // statement and opens a plain group. The flag is cleared first so that only one problem is
        // recorded.
        if (m_statement.expectingNode && isKeyword(token.text, QLatin1String("subgraph"))) {
            m_problems.add(token.line, QStringLiteral("an edge to a group of nodes is not read"));
            m_statement.expectingNode = false;
            finishStatement(token.line);
            if (m_tokens.peek().kind == TokenKind::Id)
                m_tokens.next();
            return;
        }
        if (!m_statement.isEmpty() && !m_statement.expectingNode)
            finishStatement(token.line);
        if (m_statement.isEmpty()) {
            // Only the keyword and the optional name are dropped. The "{" that follows raises the
            // depth in read(), and the statements inside give rows like those outside.
            if (isKeyword(token.text, QLatin1String("subgraph"))) {
                if (m_tokens.peek().kind == TokenKind::Id)
                    m_tokens.next();
                return;
            }
            // Marks the statement as not empty although it has no names. The attribute list after
            // it then belongs to this statement and is dropped with it, and the next name starts
            // afresh.
            if (isKeyword(token.text, QLatin1String("graph")) || isKeyword(token.text, QLatin1String("node"))
                || isKeyword(token.text, QLatin1String("edge"))) {
                m_statement.attributesOnly = true;
                return;
            }
        }
        m_statement.names.append(std::move(token.text));
        m_statement.expectingNode = false;
        skipPort();
    }

    // A node's port ("name:port" or "name:port:compass") says where a line meets the node's
    // shape; the chart has no shapes to meet.
    void skipPort()
    {
        // An unquoted name has already taken in its colons, so this serves names that end before
        // one, such as quoted ones. In `"a":p:n` the port arrives as the single name "p:n"; in
        // `"a":"p":"n"` both turns are needed.
        for (int part = 0; part < 2 && m_tokens.peek().kind == TokenKind::Colon; ++part) {
            const int line = m_tokens.next().line;
            if (m_tokens.peek().kind != TokenKind::Id) {
                m_problems.add(line, QStringLiteral("a port without a name is passed over"));
                return;
            }
            m_tokens.next();
        }
    }

    void takeEdgeOperator(const Token& token)
    {
        if (m_statement.names.isEmpty() || m_statement.attributesOnly) {
            m_problems.add(token.line, QStringLiteral("an edge without a node before it is passed over"));
            return;
        }
        // The flag stays set, so in "a -> -> b" the second operator is dropped and b is still
        // joined to a.
        if (m_statement.expectingNode) {
            m_problems.add(token.line, QStringLiteral("an edge without a node after it is passed over"));
            return;
        }
        m_statement.expectingNode = true;
        // A row has one connection type, and "->" wins over "--" wherever it stands: "a -- b -> c"
        // becomes a row of "->".
        if (m_statement.connectionType != QLatin1String("->"))
            m_statement.connectionType = token.text;
    }

    // "name = value" as a statement sets an attribute of the graph.
    void takeGraphAttribute(int line)
    {
        // The attribute's name was taken as a node name before the "=" was seen, so a valid
        // statement has exactly one name and no edge here.
        if (m_statement.names.size() != 1 || m_statement.expectingNode || !m_statement.connectionType.isEmpty()) {
            m_problems.add(line, QStringLiteral("a stray \"=\" is passed over"));
            return;
        }
        if (m_tokens.peek().kind == TokenKind::Id)
            m_tokens.next();
        else
            m_problems.add(line, QStringLiteral("an attribute without a value"));
        // In "rankdir=LR" this takes "rankdir" back out, so an edge operator after the value finds
        // no node to start from.
        m_statement.names.clear();
        m_statement.attributesOnly = true;
    }

    // Reads an attribute list after its "[" and answers its "color" value (empty without one).
    // A list left open ends at the next brace or the end of the text.
    QString readAttributes(int line)
    {
        QString colour;
        QString key;
        bool expectingValue = false;
        for (;;) {
            // Peeks first so that a brace is left for read(). Taking it here would put the depth
            // count out and could leave the body open.
            const TokenKind kind = m_tokens.peek().kind;
            if (kind == TokenKind::End || kind == TokenKind::OpenBrace || kind == TokenKind::CloseBrace) {
                m_problems.add(line, QStringLiteral("an attribute list is not closed"));
                return colour;
            }
            Token token = m_tokens.next();
            switch (token.kind) {
            case TokenKind::CloseBracket:
                if (expectingValue)
                    m_problems.add(token.line, QStringLiteral("an attribute without a value"));
                return colour;
            case TokenKind::Id:
                // A value completes its pair and clears the key, so "color=red style=bold" works
                // without a comma. A name without "=" is replaced by the next name, and a later
                // "color" in the same list replaces an earlier one.
                if (expectingValue) {
                    if (key == QLatin1String("color"))
                        colour = token.text;
                    expectingValue = false;
                    key.clear();
                } else {
                    key = std::move(token.text);
                }
                break;
            case TokenKind::Equals:
                if (key.isEmpty() || expectingValue)
                    m_problems.add(token.line, QStringLiteral("a stray \"=\" in an attribute list"));
                else
                    expectingValue = true;
                break;
            case TokenKind::Comma:
            case TokenKind::Semicolon:
                if (expectingValue)
                    m_problems.add(token.line, QStringLiteral("an attribute without a value"));
                expectingValue = false;
                key.clear();
                break;
            default:
                // The token is skipped and the pair in progress is kept, so the list goes on to
                // its "]".
                m_problems.add(token.line, QStringLiteral("an attribute list holds something other than attributes"));
                break;
            }
        }
    }

    // "a -> b -> c" becomes one row of three names, not two rows. A dangling operator costs only
    // itself: "a -> b ->;" records a problem and still gives the row a, b. Single nodes and
    // attribute statements leave no row. The reset at the end also restores the members that were
    // moved from.
    void finishStatement(int line)
    {
        if (m_statement.expectingNode)
            m_problems.add(line, QStringLiteral("an edge without a node after it is passed over"));
        if (m_statement.names.size() >= 2 && !m_statement.connectionType.isEmpty()) {
            m_graph.rows.append(DotSitemapGraph::Row {
                std::move(m_statement.names), std::move(m_statement.connectionType), std::move(m_statement.colour) });
        }
        m_statement = {};
    }

    Tokenizer& m_tokens;
    DotSitemapGraph& m_graph;
    Problems& m_problems;
    Statement m_statement;
};

// The heading before the body: optional "strict", "graph" or "digraph", optional name.
QString readHeading(Tokenizer& tokens, Problems& problems)
{
    // For `strict digraph "G" {` the title is G. The first name after the keyword is the title,
    // even if it is itself a keyword. Other tokens are passed over with one problem for the whole
    // heading, so a text without "graph" or "digraph" still has its body read. The "{" is left for
    // readText().
    QString title;
    bool keywordSeen = false;
    bool titleSeen = false;
    bool strayReported = false;
    while (tokens.peek().kind != TokenKind::OpenBrace && tokens.peek().kind != TokenKind::End) {
        Token token = tokens.next();
        if (token.kind == TokenKind::Id && !keywordSeen
            && (isKeyword(token.text, QLatin1String("graph")) || isKeyword(token.text, QLatin1String("digraph")))) {
            keywordSeen = true;
            continue;
        }
        if (token.kind == TokenKind::Id && keywordSeen && !titleSeen) {
            title = std::move(token.text);
            titleSeen = true;
            continue;
        }
        if (token.kind == TokenKind::Id && !keywordSeen && isKeyword(token.text, QLatin1String("strict")))
            continue;
        if (!strayReported) {
            problems.add(token.line, QStringLiteral("the graph's heading is not read whole"));
            strayReported = true;
        }
    }
    return title;
}

} // namespace

QString DotSitemapReader::Reading::message() const
{
    switch (refusal) {
    case Refusal::None:
        return QString();
    case Refusal::NotValid:
        return QStringLiteral("Not a valid dot file");
    case Refusal::NoData:
        return QStringLiteral("No Data");
    }
    return QString();
}

QString DotSitemapReader::Reading::informativeText() const
{
    switch (refusal) {
    case Refusal::None:
        return QString();
    case Refusal::NotValid:
        return QStringLiteral("The chosen file does not appear to be a valid dot file");
    case Refusal::NoData:
        return QStringLiteral("Only one row found in dot file");
    }
    return QString();
}

DotSitemapReader::Reading DotSitemapReader::readText(const QString& text)
{
    Reading reading;
    // Refers to the list inside `reading`, so it is declared after it and used only while
    // `reading` is alive.
    Problems problems(reading.graph.problems);
    Tokenizer tokens(text, problems);
    reading.graph.title = readHeading(tokens, problems);
    // The heading ends only at "{" or at the end of the text, so any other token here means that
    // there is no body at all.
    if (tokens.next().kind != TokenKind::OpenBrace) {
        reading.refusal = Refusal::NotValid;
        return reading;
    }
    BodyReader body(tokens, reading.graph, problems);
    // Rows gathered before the text ran out are dropped, so a refused text never shows half a
    // graph.
    if (!body.read()) {
        reading.refusal = Refusal::NotValid;
        reading.graph.rows.clear();
        return reading;
    }
    if (reading.graph.rows.isEmpty())
        reading.refusal = Refusal::NoData;
    return reading;
}

DotSitemapReader::Reading DotSitemapReader::readFile(const QString& path)
{
    QFile file(path);
    QString text;
    // On failure the text stays empty, which readText() refuses as NotValid; the caller gets no
    // separate sign that the file could not be opened.
    if (file.open(QIODevice::ReadOnly))
        text = decode(file.readAll());
    else
        Log::line(1, QStringLiteral("can't open"));
    Reading reading = readText(text);
    Log::format(2, "title is: %s", qUtf8Printable(reading.graph.title));
    return reading;
}

// Tries the encodings from the surest to the one that cannot fail, since Latin-1 gives every byte
// a character. A lone byte E9, for one, is invalid UTF-8 and becomes "é".
QString DotSitemapReader::decode(const QByteArray& bytes)
{
    if (const std::optional<QStringConverter::Encoding> marked = QStringConverter::encodingForData(bytes)) {
        QStringDecoder decoder(*marked);
        return decoder.decode(bytes);
    }
    // Stateless makes a sequence cut off at the end of the bytes an error, where a stateful
    // decoder would wait for more input.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    // The decoding happens when the result is turned into a QString, so this has to come before
    // hasError() is asked.
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(bytes);
}
