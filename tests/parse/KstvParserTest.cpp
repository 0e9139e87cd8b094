#include "parse/KstvParser.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

struct Link {
    QString url;
    QString text;
    QString rel;
    QString target;
    QString hreflang;
    bool operator==(const Link&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Link& link)
{
    return out << "{" << link.url.toStdString() << " | " << link.text.toStdString() << " | " << link.rel.toStdString()
               << " | " << link.target.toStdString() << " | " << link.hreflang.toStdString() << "}";
}

KstvParser::Settings defaultSettings()
{
    KstvParser::Settings settings;
    settings.checkImages = true;
    return settings;
}

std::unique_ptr<KstvParser> parse(const QByteArray& html, const KstvParser::Settings& settings = defaultSettings(),
    TextEncoding encoding = TextEncodings::Utf8)
{
    return KstvParser::initWithDataWithSEOCheckNoIndexUseEncodingPlainTextMode(
        html, true, true, encoding, false, settings);
}

std::vector<Link> links(KstvParser& parser)
{
    std::vector<Link> result;
    while (const std::optional<QString> url = parser.getNextHref())
        result.push_back({ *url, parser.getLinkText(), parser.getRel(), parser.getTargetAttr(), parser.getHreflang() });
    return result;
}

std::vector<Link> linksOf(const QByteArray& html, const KstvParser::Settings& settings = defaultSettings())
{
    auto parser = parse(html, settings);
    if (!parser)
        return {};
    return links(*parser);
}

// Anchors hand out their URL with link text, rel, target and hreflang, in page order.
TEST(KstvParser, HandsOutAnchorsWithTheirAttributes)
{
    const QByteArray html = "<html><head><title>t</title></head><body>"
                            "<a href=\"/one.html\" rel=\"nofollow\" target=\"_blank\" hreflang=\"fr\">One &amp; "
                            "<b>only</b></a>\n"
                            "<A HREF='two.html' REL=Sponsored>Two\r\nlines</A>"
                            "<a href=page.html>unquoted</a>"
                            "<a href=next.html\ntitle=n>line break ends it</a>"
                            "<a class=x href = \"  spaced.html \" >s</a>"
                            "<a name=\"top\">no link</a>"
                            "</body></html>";
    const std::vector<Link> expected = {
        { "/one.html", "One & only", "nofollow", "_blank", "fr" },
        { "two.html", "Twolines", "Sponsored", "", "" },
        { "page.html", "unquoted", "", "", "" },
        { "next.html", "line break ends it", "", "", "" },
        { "spaced.html", "s", "", "", "" },
    };
    EXPECT_EQ(linksOf(html), expected);
}

// Frames, iframes, embeds, media sources and (when asked for) form actions and linked files.
TEST(KstvParser, HandsOutOtherLinkKinds)
{
    const QByteArray html = "<html><head><link rel=stylesheet href=/s.css><script src=/h.js></script></head><body>"
                            "<frameset><frame src=f.html></frameset>"
                            "<iframe src=frame.html></iframe>"
                            "<embed src=movie.swf>"
                            "<video><source src=\"v.mp4\"></video>"
                            "<form action=\"/login\" method=post></form>"
                            "<map><area href=\"/area\" alt=\"Area\"></map>"
                            "<script src=\"/b.js\"></script>"
                            "<a href=/a>a</a></body></html>";
    KstvParser::Settings settings = defaultSettings();
    settings.linkedFiles = true;
    settings.formActions = true;
    const std::vector<Link> expected = {
        { "/s.css", "[linked file]", "stylesheet", "", "" },
        { "/h.js", "[linked file]", "", "", "" },
        { "f.html", "", "", "", "" },
        { "frame.html", "[iFrame]", "", "", "" },
        { "movie.swf", "", "", "", "" },
        { "v.mp4", "[audio/video]", "", "", "" },
        { "/login", "form action", "", "", "" },
        { "/area", "[alt]: Area", "", "", "" },
        { "/b.js", "[linked file]", "", "", "" },
        { "/a", "a", "", "", "" },
    };
    EXPECT_EQ(linksOf(html, settings), expected);

    settings.linkedFiles = false;
    settings.formActions = false;
    const std::vector<Link> withoutOptional = linksOf(html, settings);
    ASSERT_EQ(withoutOptional.size(), 6u);
    EXPECT_EQ(withoutOptional.front().url, "f.html");
}

// Images: an image inside an anchor joins the anchor's entry and its alt text becomes the link
// text; srcset candidates come out once each, and each image URL is marked as an image source.
TEST(KstvParser, HandsOutImagesWithAltTexts)
{
    const QByteArray html = "<html><body>"
                            "<a href=\"x\"><img src=\"y\" alt=\"z\"></a>"
                            "<img src=\"solo.png\" alt=\"Solo\">"
                            "<img srcset=\"s1.png 1x, s2.png 2x, s1.png 3x\" alt=\"\">"
                            "<a href=\"w\">Words <img src=\"i.png\" alt=\"icon\"></a>"
                            "</body></html>";
    const std::vector<Link> expected = {
        { "x", "[alt]: z", "", "", "" },
        { "y", "[alt]: z", "", "", "" },
        { "solo.png", "[alt]: Solo", "", "", "" },
        { "s1.png", "[alt]: ", "", "", "" },
        { "s2.png", "[alt]: ", "", "", "" },
        { "w", "[alt]: icon", "", "", "" },
        { "i.png", "[alt]: icon", "", "", "" },
    };
    EXPECT_EQ(linksOf(html), expected);

    KstvParser::Settings noImages = defaultSettings();
    noImages.checkImages = false;
    const std::vector<Link> anchorsOnly = {
        { "x", "[alt]: z", "", "", "" },
        { "w", "Words", "", "", "" },
    };
    EXPECT_EQ(linksOf(html, noImages), anchorsOnly);

    // Which URLs are an image's own source rather than the anchor around it.
    const auto imageSources = [&html](const KstvParser::Settings& settings) {
        std::vector<bool> marks;
        const std::unique_ptr<KstvParser> parser = parse(html, settings);
        while (parser && parser->getNextHref())
            marks.push_back(parser->isImageSource());
        return marks;
    };
    EXPECT_EQ(imageSources(defaultSettings()), (std::vector<bool> { false, true, true, true, true, false, true }));
    EXPECT_EQ(imageSources(noImages), (std::vector<bool> { false, false }));
}

// The alt text of an image outside any anchor does not become the next anchor's link text.
TEST(KstvParser, StrayAltTextDoesNotLeakIntoNextAnchor)
{
    KstvParser::Settings noImages = defaultSettings();
    noImages.checkImages = false;
    const std::vector<Link> expected = { { "/empty", "", "", "", "" } };
    EXPECT_EQ(linksOf("<body><img src=a.png alt=\"Logo\"><a href=\"/empty\"></a></body>", noImages), expected);
}

// URLs are trimmed of quotes and spaces unless "trimWhitespace" is NO.
TEST(KstvParser, TrimsQuotesFromUrlsUnlessAskedNotTo)
{
    const QByteArray html = "<body><a href=\"'quoted.html'\">q</a></body>";
    EXPECT_EQ(linksOf(html).at(0).url, "quoted.html");
    KstvParser::Settings settings = defaultSettings();
    settings.trimWhitespace = false;
    EXPECT_EQ(linksOf(html, settings).at(0).url, "'quoted.html'");
}

// Title, base, canonical and the meta tag dictionaries of the head.
TEST(KstvParser, ReadsHeadData)
{
    const QByteArray html = "<html><head>\n"
                            "<title>Caf&eacute;\n menu</title>\n"
                            "<base href=\"https://example.com/dir/\">\n"
                            "<link rel=\"stylesheet\" href=\"/css/canonical.css\">\n"
                            "<link href=\"https://example.com/page\" REL=\"alternate\nCanonical\">\n"
                            "<meta name=\"description\" content=\"Line one\nline two\">\n"
                            "<meta property=\"og:title\" content=\"OG\">\n"
                            "<meta itemprop=\"name\" name=\"n\" content=\"both\">\n"
                            "<meta http-equiv=\"X-UA-Compatible\" content=\"IE=edge\">\n"
                            "<meta name=\"empty\" content=\"\">\n"
                            "</head><body><a href=x>x</a></body></html>";
    auto parser = parse(html);
    ASSERT_TRUE(parser);
    EXPECT_EQ(parser->getTitle(), QStringLiteral("Caf\u00E9 menu"));
    EXPECT_EQ(parser->getBaseHref(), QStringLiteral("https://example.com/dir/"));
    EXPECT_EQ(parser->getCanonical(), "https://example.com/page");
    const QVariantList expected = {
        QVariantMap { { "name", "description" }, { "content", "Line one line two" } },
        QVariantMap { { "property", "og:title" }, { "content", "OG" } },
        QVariantMap { { "itemprop", "name" }, { "name", "n" }, { "content", "both" } },
    };
    EXPECT_EQ(parser->getMetaData(), expected);

    auto bare = parse("<html><body><a href=x>x</a></body></html>");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->getTitle(), "");
    EXPECT_FALSE(bare->getBaseHref().has_value());
    EXPECT_EQ(bare->getCanonical(), "");
    EXPECT_TRUE(bare->getMetaData().isEmpty());
    EXPECT_FALSE(bare->getHeadings().has_value());
}

// A canonical link gives no link entry and leaves nothing (such as its rel) to the next anchor.
TEST(KstvParser, CanonicalLinkIsNotALink)
{
    KstvParser::Settings settings = defaultSettings();
    settings.linkedFiles = true;
    auto parser = parse("<head><link rel=\"canonical\" href=\"X\"></head><body><a href=\"a\">a</a></body>", settings);
    ASSERT_TRUE(parser);
    EXPECT_EQ(parser->getCanonical(), "X");
    const std::vector<Link> expected = { { "a", "a", "", "", "" } };
    EXPECT_EQ(links(*parser), expected);
}

// The robots marks come from robots meta elements only.
TEST(KstvParser, RobotsMarksComeFromRobotsMeta)
{
    const struct {
        const char* head;
        bool noIndex;
        bool noFollow;
    } cases[] = {
        { "<title>How noindex works</title><script>var nofollow = 1;</script>", false, false },
        { "<meta name=\"description\" content=\"noindex, nofollow\">", false, false },
        { "<meta name=\"robots\" content=\"noindex, nofollow\">", true, true },
        { "<meta name=\"ROBOTS\" content=\"NOINDEX\">", true, false },
        { "<meta name=\"googlebot\" content=\"nofollow\">", false, true },
        { "<meta content=\"none\" name=\"robots\">", true, true },
        { "<meta name=\"robots\" content=\"index,nofollow noarchive\">", false, true },
        { "<!-- <meta name=\"robots\" content=\"noindex\"> -->", false, false },
    };
    for (const auto& c : cases) {
        const QByteArray html = QByteArray("<html><head>") + c.head + "</head><body><a href=x>x</a></body></html>";
        auto parser = parse(html);
        ASSERT_TRUE(parser) << c.head;
        EXPECT_EQ(parser->getHeadContainsNoindex(), c.noIndex) << c.head;
        EXPECT_EQ(parser->getHeadContainsNofollow(), c.noFollow) << c.head;
    }
}

// Headings h1 to h3 with tab prefixes by level; h4 is not a heading.
TEST(KstvParser, CollectsHeadingsWithLevelPrefixes)
{
    auto parser = parse("<body><h1>Top <em>one</em></h1><h2 class=x>Second</h2><H3>Third &amp; last</H3>"
                        "<h4>Fourth</h4><h2>   </h2><a href=x>x</a></body>");
    ASSERT_TRUE(parser);
    const QStringList expected = { "Top one", "\tSecond", "\t\tThird & last" };
    EXPECT_EQ(parser->getHeadings(), expected);
    // The list goes on into the page's record: no room is left over from growing it.
    EXPECT_EQ(parser->getHeadings()->capacity(), expected.size());
}

// Word count and page text: styles and comments count words but give no text; scripts give
// neither; ignored regions count but give no text.
TEST(KstvParser, CountsWordsAndGathersPageText)
{
    const QByteArray html = "<html><head><title>T</title></head><body>"
                            "<nav>Menu item</nav>"
                            "<p>Hello,   world!</p>"
                            "<style>p { x }</style>"
                            "<!-- hidden note -->"
                            "<script>var a = 'not counted';</script>"
                            "<img src=i alt=\"Picture\">"
                            "<a href=x>Link</a>"
                            "</body></html>";
    auto parser = parse(html);
    ASSERT_TRUE(parser);
    // Menu item Hello world p { x } hidden note Link  (the brace bytes count as words)
    EXPECT_EQ(parser->getWordCount(), 11);
    const QString text = parser->getTextContent();
    EXPECT_TRUE(text.contains("Hello, world!")) << text.toStdString();
    EXPECT_TRUE(text.contains("Picture")) << text.toStdString();
    EXPECT_TRUE(text.contains("Link")) << text.toStdString();
    for (const char* absent : { "Menu", "hidden", "counted", "{" })
        EXPECT_FALSE(text.contains(absent)) << absent << " in " << text.toStdString();
}

// With only paragraphs asked for, text outside paragraphs and headings is left out.
TEST(KstvParser, PageTextCanBeLimitedToParagraphs)
{
    KstvParser::Settings settings = defaultSettings();
    settings.onlyParas = true;
    auto parser = parse("<body><div>outside</div><p>inside</p><h2>title</h2><a href=x>x</a></body>", settings);
    ASSERT_TRUE(parser);
    EXPECT_EQ(parser->getTextContent(), "inside title");
}

// The head ends at "</head" or "<body", not at "</header"; a page with neither is still read once,
// its script sources and link elements collected by the head rules only.
TEST(KstvParser, SplitsHeadAndBodyPhases)
{
    KstvParser::Settings settings = defaultSettings();
    settings.linkedFiles = true;

    auto withHeader = parse("<html><head><header>h</header><title>Real</title>"
                            "<a href=\"/inhead\">no</a></head><body><a href=\"/b\">b</a></body>",
        settings);
    ASSERT_TRUE(withHeader);
    EXPECT_EQ(withHeader->getTitle(), "Real");
    const std::vector<Link> bodyOnly = { { "/b", "b", "", "", "" } };
    EXPECT_EQ(links(*withHeader), bodyOnly);

    auto noMarkers = parse("<title>Fragment</title><script src=\"/s.js\"></script>"
                           "<link rel=icon href=\"/i.ico\"><a href=\"/a\">A</a>",
        settings);
    ASSERT_TRUE(noMarkers);
    EXPECT_EQ(noMarkers->getTitle(), "Fragment");
    const std::vector<Link> expected = {
        { "/s.js", "[linked file]", "", "", "" },
        { "/i.ico", "[linked file]", "icon", "", "" },
        { "/a", "A", "", "", "" },
    };
    EXPECT_EQ(links(*noMarkers), expected);
    EXPECT_EQ(noMarkers->getWordCount(), 2);
}

// Which pages give links at all: anchors in any case or a frameset. Without SEO data to read,
// another page gives no parser; with it, the page's data but still no links.
TEST(KstvParser, RefusesPagesWithoutAnchorsOrFrames)
{
    const auto withoutSeo = [](const QByteArray& html) {
        return KstvParser::initWithDataWithSEOCheckNoIndexUseEncodingPlainTextMode(
            html, false, false, TextEncodings::Utf8, false, defaultSettings());
    };
    const QByteArray linkless = "<html><head><title>Landing</title><meta name=\"description\" content=\"About us\">"
                                "<link href=x></head><body><h1>Welcome</h1><img src=a.png alt=\"logo\">"
                                "<p>Three more words</p></body></html>";
    EXPECT_FALSE(withoutSeo(linkless));
    EXPECT_FALSE(withoutSeo(""));
    EXPECT_FALSE(parse(""));
    EXPECT_TRUE(withoutSeo("<html><body><A Href=\"x\">x</A></body></html>"));
    EXPECT_TRUE(withoutSeo("<html><frameset><frame src=\"f.html\"></frameset></html>"));

    KstvParser::Settings linkedFiles = defaultSettings();
    linkedFiles.linkedFiles = true;
    const std::unique_ptr<KstvParser> parser = parse(linkless, linkedFiles);
    ASSERT_TRUE(parser);
    EXPECT_EQ(parser->getTitle(), "Landing");
    EXPECT_EQ(parser->getHeadings(), QStringList { "Welcome" });
    ASSERT_EQ(parser->getMetaData().size(), 1);
    EXPECT_EQ(parser->getMetaData().first().toMap().value("content"), "About us");
    EXPECT_EQ(parser->getWordCount(), 4);
    EXPECT_EQ(parser->linksAheadHint(), 0);
    EXPECT_EQ(parser->getNextHref(), std::nullopt);
}

// A meta refresh hands out its target once and nothing else; the search survives bytes that
// are not UTF-8 elsewhere on the page.
TEST(KstvParser, HandsOutMetaRefreshTarget)
{
    const QByteArray page = "<html><head><title>Caf\xE9</title>"
                            "<meta http-equiv=\"refresh\" content=\"0; url='https://example.com/new'\">"
                            "</head><body><a href=\"/other\">other</a></body></html>";
    ASSERT_TRUE(KstvParser::pageIsMetaRefresh(page));
    auto parser = parse(page);
    ASSERT_TRUE(parser);
    EXPECT_TRUE(parser->isMetaRefresh());
    EXPECT_EQ(parser->getNextHref(), QStringLiteral("https://example.com/new"));
    EXPECT_EQ(parser->getLinkText(), "");
    EXPECT_EQ(parser->getRel(), "");
    EXPECT_EQ(parser->getNextHref(), std::nullopt);

    EXPECT_FALSE(KstvParser::pageIsMetaRefresh("<html><head><meta http-equiv=\"content-type\"></head>"
                                               "<body>refresh the page</body></html>"));
    const QByteArray noTarget = "<html><head><meta http-equiv=\"refresh\" content=\"30\"></head><body></body></html>";
    ASSERT_TRUE(KstvParser::pageIsMetaRefresh(noTarget));
    EXPECT_FALSE(parse(noTarget));
}

// A value cut at its buffer's size loses only the character the cut split.
TEST(KstvParser, CutValuesKeepWholeCharacters)
{
    QByteArray title = "a";
    for (int i = 0; i < 499; ++i)
        title += "\xC3\xA9"; // 999 bytes: the cut at 998 splits the last character
    auto parser = parse("<html><head><title>" + title + "</title></head><body><a href=x>x</a></body></html>");
    ASSERT_TRUE(parser);
    EXPECT_EQ(parser->getTitle(), QStringLiteral("a") + QString(498, QChar(0xE9)));
}

// Pages in Shift_JIS and ISO Latin-2 declared by their meta elements.
TEST(KstvParser, DecodesDeclaredEncodings)
{
    const QByteArray shiftJis = TestSupport::readTestData(TARVELIN_TEST_DATA, "shift_jis.html");
    auto japanese = parse(shiftJis, defaultSettings(), TextEncodings::Utf8);
    ASSERT_TRUE(japanese);
    EXPECT_EQ(japanese->useEncoding(), TextEncodings::ShiftJis);
    EXPECT_EQ(japanese->getTitle(), QStringLiteral("日本語のページ"));
    EXPECT_EQ(japanese->getHeadings(), QStringList { QStringLiteral("見出し") });
    EXPECT_EQ(japanese->getNextHref(), QStringLiteral("/next.html"));
    EXPECT_EQ(japanese->getLinkText(), QStringLiteral("次へ"));

    const QByteArray latin2 = TestSupport::readTestData(TARVELIN_TEST_DATA, "latin2.html");
    auto polish = parse(latin2, defaultSettings(), TextEncodings::Utf8);
    ASSERT_TRUE(polish);
    EXPECT_EQ(polish->getTitle(), QStringLiteral("Zażółć gęślą jaźń"));
    EXPECT_EQ(polish->getNextHref(), QStringLiteral("/strona.html"));
    EXPECT_EQ(polish->getLinkText(), QStringLiteral("Następna strona"));
}

// Pages in the encodings their labels name, in any case, or their byte-order mark names: titles,
// link texts and non-ASCII links come out as written, whatever the scan's own encoding.
TEST(KstvParser, DecodesEveryLabelledEncodingAndByteOrderMarks)
{
    const struct {
        const char* label;
        TextEncoding encoding;
        QString words;
        QByteArray byteOrderMark;
    } cases[] = {
        { "euc-kr", TextEncodings::EucKr, QStringLiteral("한국어 페이지"), {} },
        { "EUC-JP", TextEncodings::EucJp, QStringLiteral("日本語のページ"), {} },
        { "shift_jis", TextEncodings::ShiftJis, QStringLiteral("日本語のページ"), {} },
        { "windows-1251", TextEncodings::Windows1251, QStringLiteral("Русская страница"), {} },
        { "", TextEncodings::Utf16LE, QStringLiteral("日本語のページ"), "\xFF\xFE" },
        { "", TextEncodings::Utf16BE, QStringLiteral("한국어 페이지"), "\xFE\xFF" },
        { "iso-8859-2", TextEncodings::Utf8, QStringLiteral("Zażółć gęślą"), "\xEF\xBB\xBF" },
    };
    for (const auto& c : cases) {
        const QString head = *c.label ? QStringLiteral("<meta charset=\"%1\">").arg(QLatin1String(c.label)) : QString();
        const QString html
            = QStringLiteral("<html><head>%1<title>%2</title></head><body><a href=\"/%2.html\">%2</a></body></html>")
                  .arg(head, c.words);
        const std::optional<QByteArray> bytes = TextCodec::encode(html, c.encoding);
        ASSERT_TRUE(bytes) << c.label;
        for (const TextEncoding scanEncoding : { TextEncodings::Utf8, TextEncodings::Latin1 }) {
            auto parser = parse(c.byteOrderMark + *bytes, defaultSettings(), scanEncoding);
            ASSERT_TRUE(parser) << c.label;
            EXPECT_EQ(parser->getTitle(), c.words) << c.label;
            EXPECT_EQ(parser->getNextHref(), QStringLiteral("/%1.html").arg(c.words)) << c.label;
            EXPECT_EQ(parser->getLinkText(), c.words) << c.label;
        }
    }
}

// srcset values split into their URLs, duplicates dropped.
TEST(KstvParser, SplitsSrcset)
{
    EXPECT_EQ(KstvParser::splitSrcsFromSrcset(u"a.png"), QStringList { "a.png" });
    EXPECT_EQ(KstvParser::splitSrcsFromSrcset(u"a.png 1x, b.png 2x,a.png 3x"), (QStringList { "a.png", "b.png" }));
    EXPECT_EQ(KstvParser::splitSrcsFromSrcset(u" a.png\t100w,\n b.png 200w"), (QStringList { "a.png", "b.png" }));
}

} // namespace
