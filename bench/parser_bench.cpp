// Times the page parser on a generated corpus of realistic pages and, when built with it, a
// tree-building HTML parser on the same bytes, single-threaded.
//
//   parser_bench [seconds-per-measurement] [--dump DIR] [--typical-only | --large-only]
//
// The corpus holds navigation-heavy pages, long text pages with scripts, entity-heavy pages and
// one large page of several MB. It is generated from a fixed seed, so every run parses the same
// bytes; --dump writes the pages to DIR for a look. Figures: MB/s and pages/s for the typical
// pages and for the large page, the ratio to the tree builder, and the peak resident memory.

#include "parse/KstvParser.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <random>
#include <string>
#include <vector>

#ifdef TARVELIN_HAVE_GUMBO
#include <gumbo.h>
#endif

namespace {

// Plain lower-case words without quotes, ampersands or angle brackets, so sentences built from
// them can go into text and attribute values unescaped.
const char* const kWords[] = { "the", "crawler", "reads", "every", "page", "of", "a", "site", "and", "records", "links",
    "between", "them", "while", "checking", "status", "codes", "redirects", "titles", "headings", "images", "with",
    "their", "alt", "texts", "for", "search", "engines", "visitors", "speed", "content", "structure", "report",
    "sitemap", "canonical", "robots", "meta", "description", "keywords", "language" };

// Builds the pages as strings from one random stream. Each draw moves the stream on, so the pages
// depend on the order of the calls: one more word() in an early page changes the pages generated
// after it.
class Generator {
public:
    explicit Generator(unsigned seed)
        : m_random(seed)
    {
    }

    // Both ends are included, which is why callers that index an array pass its size minus one.
    // The standard fixes the output of mt19937 but not how this distribution maps it, so another
    // standard library may produce a different corpus from the same seed.
    int number(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }
    const char* word() { return kWords[number(0, int(std::size(kWords)) - 1)]; }

    // Needs at least one word, because the first character is turned into a capital. sentence(2)
    // gives, for example, "Status codes." with the full stop included, also where it serves as
    // link text or an alt text.
    std::string sentence(int words)
    {
        std::string text;
        for (int i = 0; i < words; ++i) {
            if (i)
                text += ' ';
            text += word();
        }
        text[0] = char(std::toupper(static_cast<unsigned char>(text[0])));
        return text + '.';
    }

    // `title` is inserted as it stands, once as element text and once inside a quoted attribute,
    // so it must hold no double quote. The entity page passes character references, which then
    // occur in both places.
    std::string head(const std::string& title, int scripts, int styles)
    {
        std::string h = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>"
            + title + "</title>\n<meta name=\"description\" content=\"" + sentence(20)
            + "\">\n<meta property=\"og:title\" content=\"" + title
            + "\">\n<link rel=\"canonical\" href=\"https://example.com/" + word() + "/\">\n";
        for (int i = 0; i < styles; ++i)
            h += "<link rel=\"stylesheet\" href=\"/assets/css/style-" + std::to_string(i) + ".css?v=12\">\n";
        for (int i = 0; i < scripts; ++i)
            h += "<script src=\"/assets/js/app-" + std::to_string(i) + ".js\" defer></script>\n";
        // The script holds `a<b&&c>d` and the style `.nav>li`: a parser that failed to treat these
        // elements as raw text would see a tag start at `<b`.
        h += "<script>window.dataLayer=window.dataLayer||[];function gtag(){dataLayer.push(arguments);}"
             "gtag('js',new Date());if(a<b&&c>d){gtag('config','X-1');}</script>\n"
             "<style>body{margin:0;font-family:sans-serif}.nav>li{display:inline-block}</style>\n</head>\n";
        return h;
    }

    std::string navigation(int links)
    {
        std::string n
            = "<header class=\"site-header\"><nav class=\"main-nav\" aria-label=\"Main\">\n<ul class=\"nav\">\n";
        for (int i = 0; i < links; ++i) {
            // The explicit std::string is needed because two character pointers cannot be added.
            // The index keeps the addresses apart when the same word is drawn twice.
            n += "<li class=\"nav-item\"><a class=\"nav-link\" href=\"/category/" + std::string(word()) + "-"
                + std::to_string(i) + "/\" title=\"" + word() + "\">" + sentence(2) + "</a></li>\n";
        }
        return n + "</ul>\n</nav></header>\n";
    }

    std::string footer(int links)
    {
        std::string f = "<footer class=\"site-footer\"><div class=\"cols\">\n";
        for (int i = 0; i < links; ++i)
            f += "<a href=\"https://example.com/info/" + std::to_string(i) + "\" rel=\"nofollow\">" + word()
                + "</a> |\n";
        return f + "</div><p>&copy; 2024 Example</p></footer>\n";
    }

    // Heavy in links and light in text: 120 to 200 in the navigation, six cards and 40 to 60 in
    // the footer make 166 to 266 anchors.
    std::string navigationPage()
    {
        std::string page = head(sentence(6), 8, 4) + "<body class=\"home\">\n" + navigation(number(120, 200));
        page += "<main><h1>" + sentence(4) + "</h1>\n";
        for (int i = 0; i < 6; ++i) {
            page += "<div class=\"card\"><a href=\"/products/" + std::to_string(i) + "\"><img src=\"/img/p"
                + std::to_string(i) + ".jpg\" srcset=\"/img/p" + std::to_string(i) + "@2x.jpg 2x\" alt=\"" + sentence(3)
                + "\"></a><h3>" + sentence(3) + "</h3><p>" + sentence(25) + "</p></div>\n";
        }
        return page + "</main>\n" + footer(number(40, 60)) + "</body>\n</html>\n";
    }

    std::string textPage()
    {
        std::string page
            = head(sentence(8), 4, 2) + "<body>\n" + navigation(30) + "<main><article>\n<h1>" + sentence(6) + "</h1>\n";
        const int sections = number(8, 14);
        for (int s = 0; s < sections; ++s) {
            page += "<h2 id=\"s" + std::to_string(s) + "\">" + sentence(5) + "</h2>\n";
            const int paragraphs = number(4, 9);
            for (int p = 0; p < paragraphs; ++p) {
                page += "<p>" + sentence(number(30, 80)) + " <a href=\"/article/" + word() + "-" + std::to_string(p)
                    + ".html\">" + sentence(3) + "</a> " + sentence(number(20, 60)) + "</p>\n";
            }
            if (s % 3 == 1)
                page += "<h3>" + sentence(4) + "</h3>\n<ul><li>" + sentence(8) + "</li><li>" + sentence(8)
                    + "</li></ul>\n";
        }
        // The headline reads like prose but lies inside a script, and a comment follows it, so the
        // parser meets words that are not part of the visible text.
        page += "</article></main>\n<script type=\"application/ld+json\">{\"@context\":\"https://schema.org\","
                "\"@type\":\"Article\",\"headline\":\""
            + sentence(6) + "\"}</script>\n<!-- generated in 0.12s -->\n";
        return page + footer(20) + "</body>\n</html>\n";
    }

    std::string entityPage()
    {
        // Mixes named, decimal and hexadecimal references with raw UTF-8. The literal for
        // "Stra\xC3\x9F" is split before its "e" because a hexadecimal escape takes in all hex
        // digits that follow, and "e" is one. The first six entries all hold a reference, and the
        // link text below relies on that.
        static const char* const kPieces[] = { "caf&eacute;", "&amp;", "&nbsp;", "&#8217;s", "&#x2014;", "&lt;tag&gt;",
            "na\xC3\xAFve", "\xE2\x80\x9Cquoted\xE2\x80\x9D", "&copy;", "&euro;5",
            "Stra\xC3\x9F"
            "e",
            "&hellip;", "\xE6\x97\xA5\xE6\x9C\xAC", "&quot;x&quot;" };
        std::string page = head("Caf&eacute; &amp; cr&egrave;me &mdash; " + sentence(3), 2, 1) + "<body>\n"
            + navigation(20) + "<main>\n";
        const int paragraphs = number(40, 70);
        for (int p = 0; p < paragraphs; ++p) {
            page += "<p>";
            for (int i = 0; i < 40; ++i) {
                // Indexes 0, 3, ... 39 take a piece, so 14 of the 40 tokens in a paragraph are
                // pieces and the rest plain words.
                page += (i % 3 == 0) ? kPieces[number(0, int(std::size(kPieces)) - 1)] : word();
                page += ' ';
            }
            // The address needs decoding as well: `&amp;` stands for the plain ampersand between
            // the two query parameters. Drawing from entries 0 to 5 gives each link text at least
            // one reference to decode.
            page += "<a href=\"/q?a=1&amp;b=" + std::to_string(p) + "\">" + kPieces[number(0, 5)] + " more</a></p>\n";
        }
        return page + "</main>\n" + footer(10) + "</body>\n</html>\n";
    }

    std::string largePage(std::size_t bytes)
    {
        std::string page = head("Large listing", 6, 3) + "<body>\n" + navigation(100) + "<main><table>\n";
        int row = 0;
        // The size is tested before each row, so the page passes `bytes` by up to one row plus the
        // closing tags and the footer. When the head and navigation already reach `bytes`, the
        // table stays empty.
        while (page.size() < bytes) {
            page += "<tr><td><a href=\"/item/" + std::to_string(row) + "\">" + sentence(3) + "</a></td><td>"
                + sentence(12) + "</td><td><img src=\"/thumb/" + std::to_string(row) + ".png\" alt=\"" + word()
                + "\"></td></tr>\n";
            ++row;
        }
        return page + "</table></main>\n" + footer(30) + "</body>\n</html>\n";
    }

private:
    std::mt19937 m_random;
};

struct Corpus {
    std::vector<QByteArray> typical;
    QByteArray large;
    qint64 typicalBytes = 0;
};

Corpus makeCorpus()
{
    Generator generator(20240517);
    Corpus corpus;
    // Twelve rounds of the three kinds make 36 pages, in the repeating order navigation, text,
    // entities.
    for (int i = 0; i < 12; ++i) {
        corpus.typical.push_back(QByteArray::fromStdString(generator.navigationPage()));
        corpus.typical.push_back(QByteArray::fromStdString(generator.textPage()));
        corpus.typical.push_back(QByteArray::fromStdString(generator.entityPage()));
    }
    for (const QByteArray& page : corpus.typical)
        corpus.typicalBytes += page.size();
    // Drawn last from the shared stream, so a change to the size of the large page leaves the
    // typical pages as they were.
    corpus.large = QByteArray::fromStdString(generator.largePage(6 * 1024 * 1024));
    return corpus;
}

long peakResidentKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

std::size_t g_sink = 0; // keeps the work from being optimised away

// Walks all links and then asks for the text and the word count, so that the time covers what a
// caller would read and not just the set-up. The sum has no meaning beyond depending on each
// result. A parser that could not be made gives 0.
std::size_t parseWithOurs(const QByteArray& page)
{
    KstvParser::Settings settings;
    settings.checkImages = true;
    settings.linkedFiles = true;
    auto parser = KstvParser::initWithDataWithSEOCheckNoIndexUseEncodingPlainTextMode(
        page, true, true, TextEncodings::Utf8, false, settings);
    if (!parser)
        return 0;
    std::size_t links = 0;
    // getLinkText() is asked for inside the loop because it goes with the link that getNextHref()
    // has just moved to.
    while (const auto url = parser->getNextHref()) {
        links += std::size_t(url->size()) + std::size_t(parser->getLinkText().size());
    }
    return links + std::size_t(parser->getTextContent().size()) + std::size_t(parser->getWordCount());
}

#ifdef TARVELIN_HAVE_GUMBO
// Adds up the lengths of the href values, not the number of links, over the whole tree below
// `node`. It includes elements such as `link` as well as anchors, and recurses as deep as the tags
// are nested.
std::size_t countLinks(const GumboNode* node)
{
    // The node's data is a union, and its `element` part may be read only for element nodes. Text
    // and comments end the recursion here.
    if (node->type != GUMBO_NODE_ELEMENT)
        return 0;
    std::size_t found = 0;
    if (const GumboAttribute* href = gumbo_get_attribute(&node->v.element.attributes, "href"))
        found += std::strlen(href->value);
    const GumboVector& children = node->v.element.children;
    for (unsigned i = 0; i < children.length; ++i)
        found += countLinks(static_cast<const GumboNode*>(children.data[i]));
    return found;
}

// The sum is taken before the output is destroyed, since the nodes and attribute values belong to
// it, and the same options must be used for freeing as for parsing. Unlike parseWithOurs, it
// gathers no text and counts no words.
std::size_t parseWithTreeBuilder(const QByteArray& page)
{
    GumboOutput* output = gumbo_parse_with_options(&kGumboDefaultOptions, page.constData(), std::size_t(page.size()));
    const std::size_t found = countLinks(output->root);
    gumbo_destroy_output(&kGumboDefaultOptions, output);
    return found;
}
#endif

struct Measurement {
    double megabytesPerSecond = 0;
    double pagesPerSecond = 0;
};

double threadCpuSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Parses the pages over and over for at least `seconds`, best of three rounds. Speeds are per
// second of the thread's CPU time, so other processes on a busy machine skew them less than
// wall-clock time would.
Measurement measure(const std::vector<const QByteArray*>& pages, double seconds,
    const std::function<std::size_t(const QByteArray&)>& parse)
{
    qint64 bytes = 0;
    for (const QByteArray* page : pages)
        bytes += page->size();
    Measurement best;
    for (int round = 0; round < 3; ++round) {
        const double start = threadCpuSeconds();
        qint64 passes = 0;
        // A do-while makes at least one pass, even when a single pass takes longer than the
        // round's third of `seconds`. The clock is read only between passes, so a round can
        // overrun by nearly a whole pass.
        do {
            for (const QByteArray* page : pages)
                g_sink += parse(*page);
            ++passes;
        } while (threadCpuSeconds() - start < seconds / 3);
        const double elapsed = threadCpuSeconds() - start;
        // A megabyte is a million bytes here: 20 passes over 6,300,000 bytes in 1.05 s give 120
        // MB/s.
        const Measurement m { double(bytes) * double(passes) / elapsed / 1e6,
            double(pages.size()) * double(passes) / elapsed };
        if (m.megabytesPerSecond > best.megabytesPerSecond)
            best = m;
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    double seconds = 3.0;
    QString dumpFolder;
    bool typicalOnly = false;
    bool largeOnly = false;
    // An argument that matches no option is taken as the seconds. Text that is not a number reads
    // as 0 and is raised to 0.3, which leaves 0.1 s for each of the three rounds.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--typical-only") == 0)
            typicalOnly = true;
        else if (std::strcmp(argv[i], "--large-only") == 0)
            largeOnly = true;
        else if (std::strcmp(argv[i], "--dump") == 0 && i + 1 < argc)
            dumpFolder = QString::fromLocal8Bit(argv[++i]);
        else
            seconds = std::max(0.3, std::atof(argv[i]));
    }

    const Corpus corpus = makeCorpus();
    if (!dumpFolder.isEmpty()) {
        QDir().mkpath(dumpFolder);
        int index = 0;
        for (const QByteArray& page : corpus.typical) {
            // The number is padded to two digits, page-00.html to page-35.html, so the files list
            // in corpus order: 00 is a navigation page, 01 a text page and 02 an entity page. A
            // file that cannot be opened is skipped.
            QFile file(dumpFolder + QStringLiteral("/page-%1.html").arg(index++, 2, 10, QLatin1Char('0')));
            if (file.open(QIODevice::WriteOnly))
                file.write(page);
        }
        QFile large(dumpFolder + QStringLiteral("/large.html"));
        if (large.open(QIODevice::WriteOnly))
            large.write(corpus.large);
    }

    // Holds addresses of the pages inside `corpus`, so the corpus has to stay alive and unchanged
    // while the measurements run.
    std::vector<const QByteArray*> typical;
    for (const QByteArray& page : corpus.typical)
        typical.push_back(&page);
    const std::vector<const QByteArray*> large { &corpus.large };

    std::printf("corpus: %zu typical pages, %.0f KB; one large page, %.1f MB\n", corpus.typical.size(),
        double(corpus.typicalBytes) / 1024.0, double(corpus.large.size()) / (1024.0 * 1024.0));

    // Tested first, so it wins when both options are given. This path ends without the memory
    // figure and the tree builder.
    if (largeOnly) {
        const Measurement m = measure(large, seconds, parseWithOurs);
        std::printf("page parser,  large page:    %8.1f MB/s %9.1f pages/s\n", m.megabytesPerSecond, m.pagesPerSecond);
        return 0;
    }
    const Measurement oursTypical = measure(typical, seconds, parseWithOurs);
    std::printf("page parser,  typical pages: %8.1f MB/s %9.0f pages/s\n", oursTypical.megabytesPerSecond,
        oursTypical.pagesPerSecond);
    if (typicalOnly)
        return 0;
    const Measurement oursLarge = measure(large, seconds, parseWithOurs);
    // Has to be read before the tree builder runs: the peak never falls by itself, so a later
    // reading would take in the tree builder's memory. The figure includes the corpus held in
    // memory.
    const long oursPeak = peakResidentKilobytes();
    std::printf("page parser,  large page:    %8.1f MB/s %9.1f pages/s\n", oursLarge.megabytesPerSecond,
        oursLarge.pagesPerSecond);
    std::printf("peak resident memory after the page parser: %ld KB\n", oursPeak);

#ifdef TARVELIN_HAVE_GUMBO
    const Measurement treeTypical = measure(typical, seconds, parseWithTreeBuilder);
    const Measurement treeLarge = measure(large, seconds, parseWithTreeBuilder);
    std::printf("tree builder, typical pages: %8.1f MB/s %9.0f pages/s\n", treeTypical.megabytesPerSecond,
        treeTypical.pagesPerSecond);
    std::printf("tree builder, large page:    %8.1f MB/s %9.1f pages/s\n", treeLarge.megabytesPerSecond,
        treeLarge.pagesPerSecond);
    std::printf("speed ratio (page parser / tree builder): typical %.1fx, large %.1fx\n",
        oursTypical.megabytesPerSecond / treeTypical.megabytesPerSecond,
        oursLarge.megabytesPerSecond / treeLarge.megabytesPerSecond);
    std::printf("peak resident memory after both: %ld KB\n", peakResidentKilobytes());
#else
    std::printf("tree builder: not built (no gumbo)\n");
#endif
    // The exit code depends on the sum, so the compiler has to keep the parsing results that feed
    // it. The value 42 itself marks no error.
    return g_sink == 42 ? 1 : 0;
}
