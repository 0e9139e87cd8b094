/*
 * Tests how DOT text becomes a graph of edge rows, a title and a list of problems. Each Reading is
 * either refused, with no rows, or accepted, possibly with problems recorded along the way. Most
 * tests run a table of texts through readText, flatten the rows with describe and joined, and
 * compare them with one expected string, so names, order, connection type and colour are checked
 * together. The first test takes its input from the writer, and the last goes through readFile to
 * check the decoding of bytes.
 */
#include "DotTestPages.h"

#include "viz/DotSitemapReader.h"
#include "viz/DotSitemapWriter.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A row as one line: the names joined by its connection type, then the colour in brackets.
QString describe(const DotSitemapGraph::Row& row)
{
    // A row can hold more than two names: a chain without a colour reads "a -> b -> c []", the
    // empty brackets standing for the missing colour.
    return row.names.join(QLatin1Char(' ') + row.connectionType + QLatin1Char(' ')) + QStringLiteral(" [") + row.colour
        + u']';
}

// Keeps the graph's row order, so comparing the result also checks the order in which edges were
// read.
QStringList describe(const DotSitemapGraph& graph)
{
    QStringList rows;
    for (const DotSitemapGraph::Row& row : graph.rows)
        rows.append(describe(row));
    return rows;
}

// A std::string compares directly with the tables' const char* texts and prints readably when a
// check fails. A graph without rows or problems gives an empty string.
std::string joined(const QStringList& lines) { return lines.join(u'\n').toStdString(); }

} // namespace

// What the writer writes reads back as the same edges, in order, with their colours and the
// graph's title, also for URLs holding quotes, backslashes and the format's own punctuation.
TEST(DotSitemapReader, ReadsTheWritersGraphsBack)
{
    // Colour is switched on so that the round trip covers the edge attributes too, not just the
    // names.
    DotSitemapOptions colour;
    colour.colour = true;
    for (const DotTestPages& pages :
        { smallSite(), smallSite(QStringLiteral("https://127.0.0.1:8443")), awkwardSite() }) {
        const std::optional<QString> text = DotSitemapWriter::write(pages, colour);
        ASSERT_TRUE(text.has_value());
        QStringList expected;
        // Builds the expected rows from the pages, not from the written text: pages in order, then
        // each page's links in order. A link is an index into the page list, and the colour comes
        // from the depth of the page the link leaves, not of its target.
        for (const DotTestPages::Page& page : pages.pages()) {
            for (const int target : page.links) {
                expected.append(DotSitemapWriter::nodeName(page.url) + QStringLiteral(" -> ")
                    + DotSitemapWriter::nodeName(pages.pages()[target].url) + QStringLiteral(" [")
                    + DotSitemapWriter::colourForDepth(page.depth) + u']');
            }
        }
        const DotSitemapReader::Reading reading = DotSitemapReader::readText(*text);
        ASSERT_TRUE(reading.ok()) << reading.message().toStdString();
        EXPECT_EQ(reading.graph.title, pages.pages().first().url);
        EXPECT_EQ(joined(describe(reading.graph)), joined(expected));
        EXPECT_TRUE(reading.graph.problems.isEmpty()) << joined(reading.graph.problems);
    }
}

// Graphs written elsewhere: the statement forms, quoting and layout DOT allows.
TEST(DotSitemapReader, ReadsTheEdgesOfDotText)
{
    const struct {
        const char* name;
        const char* text;
        const char* title;
        const char* rows;
    } cases[] = {
        { "chain", "digraph G { a -> b -> c; }", "G", "a -> b -> c []" },
        { "undirected", "graph \"Site map\" { \"/a\" -- \"/b\" }", "Site map", "/a -- /b []" },
        { "strict heading", "strict digraph { a -> b }", "", "a -> b []" },
        { "colour after", "digraph { a -> b [color=blue, style=bold]; }", "", "a -> b [blue]" },
        { "attributes before the name", "digraph { [color=red] \"a\" -> \"b\"; }", "", "a -> b [red]" },
        { "spaced equals", "digraph { a -> b [ color = \"dark green\" ]; }", "", "a -> b [dark green]" },
        // The colour comes from the statement's last attribute list.
        { "last list wins", "digraph { a [color=red] -> b [style=dotted]; }", "", "a -> b []" },
        { "statements on lines", "digraph {\n a -> b\n c -> d\n}", "", "a -> b []\nc -> d []" },
        { "comments and defaults",
            "# generated\ndigraph { // nodes\n node [shape=box]; edge [color=red]\n /* layout */ rankdir=LR; a -> b; "
            "graph [label=x] }",
            "", "a -> b []" },
        { "escapes", "digraph { \"say \\\"hi\\\"\" -> \"c:\\\\dir\" -> \"keep\\n\"; }", "",
            "say \"hi\" -> c:\\dir -> keep\\n []" },
        { "punctuation inside quotes", "digraph { \"/a;b\" -> \"/c->d[e]{f}\"; }", "", "/a;b -> /c->d[e]{f} []" },
        { "continued and joined strings", "digraph { \"/lo\\\nng\" + \"/name\" -> b; }", "", "/long/name -> b []" },
        { "ports", "digraph { \"a\":p1:n -> \"b\":p2; }", "", "a -> b []" },
        // Unquoted, a name runs on over ":" as it does over the rest of a URL.
        { "colon in a bare name", "digraph { a:p1 -> b }", "", "a:p1 -> b []" },
        { "subgraphs", "digraph { subgraph cluster_0 { a -> b } { c -> d } e -> f }", "",
            "a -> b []\nc -> d []\ne -> f []" },
        { "html names", "digraph { <<b>x</b>> -> y }", "", "<b>x</b> -> y []" },
        { "bare urls", "digraph { http://example.com/ -> /a.html; /a.html -> /b?x }", "",
            "http://example.com/ -> /a.html []\n/a.html -> /b?x []" },
        { "mixed operators", "digraph { a -- b -> c }", "", "a -> b -> c []" },
    };
    for (const auto& testCase : cases) {
        const DotSitemapReader::Reading reading = DotSitemapReader::readText(QString::fromUtf8(testCase.text));
        // A refused reading has no rows worth comparing, so the assertion ends the test here and
        // names the case.
        ASSERT_TRUE(reading.ok()) << testCase.name << ": " << reading.message().toStdString();
        EXPECT_EQ(reading.graph.title, QString::fromUtf8(testCase.title)) << testCase.name;
        EXPECT_EQ(joined(describe(reading.graph)), testCase.rows) << testCase.name;
        // Ports, subgraphs, comments and attribute defaults add nothing to the rows, yet they are
        // valid DOT and must not be recorded as damage.
        EXPECT_TRUE(reading.graph.problems.isEmpty()) << testCase.name << ": " << joined(reading.graph.problems);
    }
}

// Text that is no graph, or a graph without an edge, is refused with the alert's texts.
TEST(DotSitemapReader, RefusesTextWithoutAGraph)
{
    using Refusal = DotSitemapReader::Refusal;
    // NotValid covers text without a usable pair of braces and text where something is left open;
    // NoData covers a proper graph without an edge. Braces inside quotes do not count. In "digraph
    // { "a -> b; }" the open quote swallows the closing brace, and the open comment and the open
    // HTML name do the same.
    const struct {
        const char* name;
        const char* text;
        Refusal refusal;
    } cases[] = {
        { "empty", "", Refusal::NotValid },
        { "no braces", "a -> b; b -> c;", Refusal::NotValid },
        { "no closing brace", "digraph { a -> b;", Refusal::NotValid },
        { "braces the wrong way", "digraph } a -> b {", Refusal::NotValid },
        { "brace only inside quotes", "digraph \"{\" a -> b \"}\"", Refusal::NotValid },
        { "quote left open", "digraph { \"a -> b; }", Refusal::NotValid },
        { "comment left open", "digraph { /* a -> b; }", Refusal::NotValid },
        { "html name left open", "digraph { a -> <b }", Refusal::NotValid },
        { "the writer's graph without links", "digraph \"http://example.com/\" {\r}", Refusal::NoData },
        { "nodes only", "digraph { a; b; c [color=red] }", Refusal::NoData },
        { "attributes only", "digraph { rankdir=LR; node [shape=box] }", Refusal::NoData },
    };
    for (const auto& testCase : cases) {
        const DotSitemapReader::Reading reading = DotSitemapReader::readText(QString::fromUtf8(testCase.text));
        EXPECT_EQ(reading.refusal, testCase.refusal) << testCase.name;
        EXPECT_TRUE(reading.graph.rows.isEmpty()) << testCase.name;
    }

    // These readings are filled in by hand with only the refusal set, which shows that both texts
    // depend on the refusal and not on any parsed graph.
    DotSitemapReader::Reading notValid;
    notValid.refusal = Refusal::NotValid;
    EXPECT_EQ(notValid.message(), QStringLiteral("Not a valid dot file"));
    EXPECT_EQ(notValid.informativeText(), QStringLiteral("The chosen file does not appear to be a valid dot file"));
    DotSitemapReader::Reading noData;
    noData.refusal = Refusal::NoData;
    EXPECT_EQ(noData.message(), QStringLiteral("No Data"));
    EXPECT_EQ(noData.informativeText(), QStringLiteral("Only one row found in dot file"));
}

// Damaged text: what can be read is read, each damaged place is recorded, and nothing stops
// the reader.
TEST(DotSitemapReader, RecordsDamageAndReadsOn)
{
    // The texts are QStrings because some hold a NUL, lone surrogates or long repeated runs. The
    // control character text passes its length, 21, since a NUL would otherwise end it after
    // "digraph {". Lone surrogates have no UTF-8 form and show as "?". The 100,000 nested braces
    // would risk exhausting the stack of a reader that called itself once per brace.
    const struct {
        const char* name;
        QString text;
        const char* rows;
        int problems;
    } cases[] = {
        { "edge without a start", QStringLiteral("digraph { -> a; b -> c }"), "b -> c []", 1 },
        { "edge without an end", QStringLiteral("digraph { a -> ; b -> c }"), "b -> c []", 1 },
        { "doubled operator", QStringLiteral("digraph { a -> -> b }"), "a -> b []", 1 },
        { "open attribute list", QStringLiteral("digraph { a -> b [color=red; c -> d }"), "a -> b [red]", 2 },
        { "attribute without value", QStringLiteral("digraph { a -> b [color=, =x] }"), "a -> b []", 2 },
        { "edge to a group", QStringLiteral("digraph { a -> { b c }; d -> e }"), "d -> e []", 1 },
        { "edge to a subgraph", QStringLiteral("digraph { a -> subgraph s { b }; d -> e }"), "d -> e []", 1 },
        { "stray punctuation", QStringLiteral("digraph { a -> b ] , : + ; c -> d }"), "a -> b []\nc -> d []", 4 },
        { "port without a name", QStringLiteral("digraph { \"a\": -> b }"), "a -> b []", 1 },
        { "text after the graph", QStringLiteral("digraph { a -> b } digraph { c -> d }"), "a -> b []", 1 },
        { "unclosed body with a nested brace", QStringLiteral("digraph { { a -> b }"), "a -> b []", 1 },
        { "junk heading", QStringLiteral("<?xml?> digraph T { a -> b }"), "a -> b []", 1 },
        { "control characters", QString::fromLatin1("digraph {\0 a\x01 -> b\x7f }", 21), "a\x01 -> b\x7f []", 0 },
        { "lone surrogates",
            QStringLiteral("digraph { ") + QChar(0xD800) + QStringLiteral(" -> ") + QChar(0xDFFF)
                + QStringLiteral(" }"),
            "? -> ? []", 0 },
        { "deep nesting",
            QStringLiteral("digraph ") + QString(100000, u'{') + QStringLiteral("a -> b") + QString(100000, u'}'),
            "a -> b []", 0 },
        // The problem list stays short however damaged the text is.
        { "a flood of damage", QStringLiteral("digraph {") + QString(5000, u']') + QStringLiteral("a -> b }"),
            "a -> b []", 101 },
    };
    for (const auto& testCase : cases) {
        const DotSitemapReader::Reading reading = DotSitemapReader::readText(testCase.text);
        // Damage alone does not refuse a graph: as long as an edge can be read, the reading is ok
        // and the damage appears only in the problem list.
        ASSERT_TRUE(reading.ok()) << testCase.name << ": " << reading.message().toStdString();
        EXPECT_EQ(joined(describe(reading.graph)), testCase.rows) << testCase.name;
        // Counts problems without checking their wording. In "] , : + ;" the four stray marks
        // count and the semicolon, an ordinary separator, does not. The open attribute list takes
        // "c -> d" with it and gives two problems, while 5000 stray brackets give only 101.
        EXPECT_EQ(reading.graph.problems.size(), testCase.problems) << testCase.name << ":\n"
                                                                    << joined(reading.graph.problems);
    }
}

// A problem names the line it was found on, counting CR, LF and CR LF line ends alike.
TEST(DotSitemapReader, NamesTheLineOfEachProblem)
{
    const DotSitemapReader::Reading reading
        = DotSitemapReader::readText(QStringLiteral("digraph {\r\na -> b;\r-> c;\n\"x\n\" -> ]\n}"));
    ASSERT_TRUE(reading.ok());
    EXPECT_EQ(joined(reading.graph.problems),
        "line 3: an edge without a node before it is passed over\n"
        "line 5: a stray \"]\" is passed over\n"
        "line 6: an edge without a node after it is passed over");

    // A comment read ahead after a quoted name, to look for a "+", is reported once.
    const DotSitemapReader::Reading openComment
        = DotSitemapReader::readText(QStringLiteral("digraph { a -> b; \"c\"\n/* open }"));
    // The open comment swallows the closing brace, so the text is refused, but the problems found
    // so far stay in the reading.
    EXPECT_EQ(openComment.refusal, DotSitemapReader::Refusal::NotValid);
    EXPECT_EQ(joined(openComment.graph.problems), "line 2: a comment runs to the end of the text");
}

// A dot file is read in the encoding its byte-order mark names, else as UTF-8 when it is valid
// UTF-8, else as ISO Latin-1; a file that cannot be read is not a valid dot file.
TEST(DotSitemapReader, ReadsFilesInTheirEncoding)
{
    // The accented letter tells the encodings apart: it is the two bytes C3 A9 in UTF-8 and the
    // single byte E9 in Latin-1. A lone E9 before a quote or a plain letter is not valid UTF-8, so
    // the Latin-1 case has to take the last fallback.
    const QString text = QStringLiteral("digraph \"Caf\u00e9\" { \"/\u00e9t\u00e9\" -> \"/b\"; }");
    // The encoder writes no byte-order mark unless asked, and the mark is what names UTF-16 to the
    // reader.
    QStringEncoder utf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        { "utf-8", text.toUtf8() },
        { "utf-8 with a mark", QByteArray("\xef\xbb\xbf") + text.toUtf8() },
        { "latin-1", text.toLatin1() },
        { "utf-16 with a mark", utf16.encode(text) },
    };
    QTemporaryDir folder;
    for (const auto& testCase : cases) {
        const QString path = folder.filePath(QStringLiteral("graph.dot"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(testCase.bytes);
        // Closing flushes the buffered bytes, so the reader opens a complete file. Every case
        // reuses the same path, which is why it is truncated on opening.
        file.close();
        const DotSitemapReader::Reading reading = DotSitemapReader::readFile(path);
        ASSERT_TRUE(reading.ok()) << testCase.name;
        EXPECT_EQ(reading.graph.title, QStringLiteral("Caf\u00e9")) << testCase.name;
        EXPECT_EQ(joined(describe(reading.graph)), "/\u00e9t\u00e9 -> /b []") << testCase.name;
    }
    // A missing file gives the same refusal as text that is no graph, so a caller needs no
    // separate path for read errors.
    EXPECT_EQ(DotSitemapReader::readFile(folder.filePath(QStringLiteral("missing.dot"))).refusal,
        DotSitemapReader::Refusal::NotValid);
}
