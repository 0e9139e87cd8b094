/*
 * Drives the SEO results view through filtering, searching, sorting, exporting and logging, using
 * small collections built page by page. A test describes pages as specs, adds them to the engine,
 * then hands the engine's collection, summary and images to the view, and checks what the view
 * shows or writes. Adding has to come before the hand-over, because the view works on the
 * collection it was last given. Pages are tracked by short names, so an expected list states both
 * which pages are shown and in what order. The last test also redirects the shared log and has to
 * put it back.
 */
#include "../SeoFixture.h"

#include "model/ModelSettings.h"
#include "platform/Log.h"
#include "seo/view/SEOManager.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

#include <map>

namespace {

// Empty parts are skipped so that the newline ending the last CSV row does not count as a further
// row. The sizes checked below are therefore the header plus the data rows.
QStringList lines(const QString& text) { return text.split(u'\n', Qt::SkipEmptyParts); }

} // namespace

/// A collection with one page for each SEO problem (and a pair for each group), handed to the view
/// as the crawl does at the end of a scan.
class SEOManagerTest : public SeoFixture {
protected:
    // The limits are small so that short literals can break them. The view is a member and already
    // exists when this body runs, so a limit it read just once, at construction, would miss these
    // values.
    SEOManagerTest()
    {
        defaults.set(QStringLiteral("metaTitleMax"), QStringLiteral("20"));
        defaults.set(QStringLiteral("metaDescriptionMin"), QStringLiteral("30"));
        defaults.set(QStringLiteral("metaDescriptionMax"), QStringLiteral("60"));
        defaults.set(QStringLiteral("tooManyLinks"), QStringLiteral("3"));
        view.setGroupSource(&engine);
        view.setWriterOptions({});
    }

    /// A page meeting every threshold, with its own title and description.
    PageSpec plain(const QString& name)
    {
        // Stays inside the limits set above: for "home" the title has 9 characters (limit 20) and
        // the description 42 (between 30 and 60). A much longer name could push either one over
        // and make the page match a filter by accident.
        PageSpec spec;
        spec.url = QStringLiteral("https://site.test/") + name;
        spec.title = QStringLiteral("Page ") + name;
        spec.description = QStringLiteral("The description of page %1, long enough.").arg(name);
        // The first page gets 1000, the second 1001, and so on. Sizes stay distinct only if a page
        // is added before the next spec is made, since the number comes from the pages recorded so
        // far.
        spec.size = 1000 + m_pages.size();
        return spec;
    }

    KstvUrl* add(const PageSpec& spec, const QString& name)
    {
        // The page goes to the engine, not the view, so it shows up after the next handOver(). The
        // name is a label for the checks and plays no part in the page itself.
        KstvUrl* page = makePage(spec);
        engine.add(page);
        m_pages.insert(page, name);
        return page;
    }

    // Builds 15 pages, each starting from plain() and changed in just what its filter looks at.
    // Adding a page here, or breaking a second limit on one, changes the expected lists in several
    // tests.
    void addProblemPages()
    {
        add(plain("home"), "home");
        PageSpec untitled = plain("untitled");
        untitled.title.clear();
        add(untitled, "untitled");
        // The pair shares its title and its size but keeps separate descriptions, so tags 2 and 6
        // list it while tag 9 does not.
        for (const char* name : { "twinA", "twinB" }) {
            PageSpec twin = plain(name);
            twin.title = QStringLiteral("Twin");
            twin.size = 5000;
            add(twin, name);
        }
        PageSpec nofollow = plain("nofollow");
        KstvUrl* page = add(nofollow, "nofollow");
        // Set on the page after the engine has taken it. The collection holds pointers, so the
        // view still sees the flag at hand-over.
        page->setHeadContainsNoFollow(true);
        PageSpec links = plain("links");
        // Above the limit of 3 set in the constructor.
        links.links = 5;
        add(links, "links");
        PageSpec shortDescription = plain("short");
        // Five characters, below the minimum of 30 but not empty, which keeps it apart from the
        // missing description that follows.
        shortDescription.description = QStringLiteral("Short");
        add(shortDescription, "short");
        PageSpec noDescription = plain("nodesc");
        noDescription.description.clear();
        add(noDescription, "nodesc");
        PageSpec longTitle = plain("long");
        // 30 characters against a limit of 20.
        longTitle.title = QStringLiteral("A title far longer than twenty");
        add(longTitle, "long");
        for (const char* name : { "sameDescA", "sameDescB" }) {
            PageSpec same = plain(name);
            // Exactly 30 characters, the minimum itself. Tag 5 does not list these pages, so a
            // description at the limit passes; shortening the text by one character would break
            // that case.
            same.description = QStringLiteral("A description two pages share.");
            add(same, name);
        }
        PageSpec stuffed = plain("stuffed");
        stuffed.keywordStuffed = true;
        add(stuffed, "stuffed");
        PageSpec thin = plain("thin");
        thin.words = 100;
        add(thin, "thin");
        PageSpec uncounted = plain("uncounted");
        // Minus one marks a page whose words were not counted. A plain "fewer than" comparison
        // would take it for thin, which is what this page is here to catch.
        uncounted.words = -1;
        add(uncounted, "uncounted");
        PageSpec images = plain("images");
        // In order: an empty alt text, one of two characters, a longer one, and no alt attribute.
        // The "[alt]: " marker is what tells the first from the last. The images are numbered from
        // 0 in this order, which gives the file names in the CSV test.
        images.images
            = { QStringLiteral("[alt]: "), QStringLiteral("[alt]: ab"), QStringLiteral("[alt]: A dog"), QString() };
        add(images, "images");
    }

    void handOver()
    {
        // Clearing comes first because it drops the results and sets the filter tag back to 0;
        // done later it would empty what was just handed over.
        view.clear();
        view.setCollection(engine.getCollection());
        view.setShortSummary(engine.getShortSummary());
        view.updateStatusFields();
        view.setImagesCollection(engine.getImageCollection());
    }

    QStringList shownNames() const
    {
        // Names come in row order, so comparisons check sorting as well as membership. A page that
        // did not go through add() would appear as an empty string.
        QStringList names;
        for (int row = 0; row < view.pageRowCount(); ++row)
            names.append(m_pages.value(view.pageAtRow(row)));
        return names;
    }

    QStringList shownAltTexts()
    {
        // Reads the cell as displayed, where "[alt]:" is cut off but the space after it stays. An
        // empty alt text thus reads " " and a missing attribute reads "", which keeps the two
        // distinguishable.
        QStringList texts;
        for (int row = 0; row < view.imageRowCount(); ++row)
            texts.append(SEOManager::imageCellText(*view.getnthVisibleImage(row), QStringLiteral("linktext")));
        return texts;
    }

    // Doubles as the page counter from which plain() derives its sizes.
    QHash<const KstvUrl*, QString> m_pages;
    SEOManager view { defaults };
};

// Each filter tag over one collection: pairs are listed both ways, an empty description is a
// missing one (not a wrong length), a page whose words were never counted is not thin, tag 12
// lists no page and the images without alt text, and a tag without a rule lists nothing.
TEST_F(SEOManagerTest, EveryFilterTag)
{
    addProblemPages();
    handOver();
    struct Case {
        int tag;
        QStringList pages;
    };
    // Pages are expected in the order they were added. Tag 6 repeats the pair of tag 2, and the
    // empty lists cover tags that have no pages to show.
    const Case cases[] = {
        { 1, { "untitled" } },
        { 2, { "twinA", "twinB" } },
        { 3, { "nofollow" } },
        { 4, { "links" } },
        { 5, { "short" } },
        { 6, { "twinA", "twinB" } },
        { 7, { "nodesc" } },
        { 8, { "long" } },
        { 9, { "sameDescA", "sameDescB" } },
        { 10, { "stuffed" } },
        { 11, { "thin" } },
        { 12, {} },
        { 13, {} },
        { 99, {} },
    };
    for (const Case& c : cases) {
        view.handleSwitch(c.tag);
        EXPECT_EQ(shownNames(), c.pages) << "tag " << c.tag;
        EXPECT_EQ(view.pagesFoundText(), QString::number(c.pages.size())) << "tag " << c.tag;
        // Tag 12 moves the view to the images tab, and the tag after it has to move it back to the
        // main one.
        EXPECT_EQ(view.selectedTab(), c.tag == 12 ? SEOManager::Tab::Images : SEOManager::Tab::Main) << "tag " << c.tag;
    }
    view.handleSwitch(0);
    EXPECT_EQ(view.pageRowCount(), engine.getCollection().size());

    // The counters of the engine agree with the filters that share their rule.
    const SeoCounters& counters = engine.counters();
    // The one page is "short"; "nodesc" belongs to the missing descriptions and must not be
    // counted here as well.
    EXPECT_EQ(counters.metadesclength, 1);
    EXPECT_EQ(counters.thincontent, 1);

    view.handleSwitch(12);
    // Of the four images, the first and the last qualify; "ab" is short but not empty.
    EXPECT_EQ(shownAltTexts(), (QStringList { " ", "" }));
    EXPECT_TRUE(view.dataAvailableForSEO()) << "a filter that lists nothing leaves results to show";
    EXPECT_FALSE(SeoFilter::offeredTags().contains(13));
    view.clear();
    EXPECT_FALSE(view.dataAvailableForSEO());
    EXPECT_EQ(view.filterTag(), 0);
}

// A search counts the term in any letter case, overlapping matches included, keeps only pages where
// it occurs, sorts them by total descending and decorates the searched cells; clearing it restores
// the column sort and the plain cells.
TEST_F(SEOManagerTest, SearchCountsAndSort)
{
    // With the term "aA", "aaa" matches at positions 0 and 1, giving 2. "AAAA and aa" gives 3 for
    // the first word and 1 for the last, so 4. "none" gives 0 and drops out. The replaced
    // description adds no match of its own.
    for (const auto& [name, title] :
        { std::pair { "one", "aaa" }, std::pair { "two", "AAAA and aa" }, std::pair { "three", "none" } }) {
        PageSpec spec = plain(name);
        spec.title = QString::fromLatin1(title);
        spec.description = QStringLiteral("Nothing to find in this description at all.");
        add(spec, name);
    }
    handOver();
    view.sortTable(SEOManager::Table::Main, QStringLiteral("linkpagetitle"), true);
    // This order needs a comparison that ignores case: by character codes "AAAA and aa" would come
    // before "aaa".
    ASSERT_EQ(shownNames(), (QStringList { "one", "two", "three" }));

    view.setSearchTerm(QStringLiteral("aA"));
    EXPECT_EQ(shownNames(), (QStringList { "two", "one" }));
    // Row 1 because the totals now decide the order, 4 before 2, in place of the title sort.
    const KstvUrl* one = view.pageAtRow(1);
    EXPECT_EQ(view.pageCellText(*one, QStringLiteral("linkpagetitle")), "(2) aaa");
    EXPECT_EQ(view.pageCellText(*view.pageAtRow(0), QStringLiteral("linkpagetitle")), "(4) AAAA and aa");
    EXPECT_EQ(view.pageCellText(*one, QStringLiteral("actualurl")), "(0) https://site.test/one");
    // A cell that is not searched keeps its plain text, without a count in front.
    EXPECT_EQ(view.pageCellText(*one, QStringLiteral("wordcount")), "500");
    EXPECT_EQ(view.pageCellText(*one, QStringLiteral("filesize")),
        one->getFieldByName(QStringLiteral("filesize"), ModelSettings {}));
    // Counting in the content has no column of its own, so its count appears in the file size
    // cell, which was undecorated until now.
    view.setCountKeywordsInContent(true);
    EXPECT_EQ(view.pageCellText(*one, QStringLiteral("filesize")),
        QStringLiteral("(0) ") + one->getFieldByName(QStringLiteral("filesize"), ModelSettings {}));
    EXPECT_FALSE(view.getImagesWithoutAltText().size() > 0);

    view.setSearchTerm(QString());
    // The title sort chosen before the search has to survive it.
    EXPECT_EQ(shownNames(), (QStringList { "one", "two", "three" }));
    EXPECT_EQ(view.pageCellText(*one, QStringLiteral("linkpagetitle")), "aaa");
}

// Counts and sums past nine sort as numbers, not as texts.
TEST_F(SEOManagerTest, SearchSortsByNumberOfOccurrences)
{
    // The letter x occurs in neither the addresses nor the descriptions, so the title alone sets
    // the totals of 9, 10 and 2. Compared as texts in descending order they would come out as 9,
    // 2, 10.
    for (const auto& [name, count] : { std::pair { "nine", 9 }, std::pair { "ten", 10 }, std::pair { "two", 2 } }) {
        PageSpec spec = plain(name);
        spec.title = QStringLiteral("x ").repeated(count);
        add(spec, name);
    }
    handOver();
    view.setSearchTerm(QStringLiteral("x"));
    EXPECT_EQ(shownNames(), (QStringList { "ten", "nine", "two" }));
}

// The included count stays at the size of the collection, while the found count follows the filter
// and the search together. The double-click action depends on the tab, the filter and whether the
// selected row exists.
TEST_F(SEOManagerTest, FieldsAndActions)
{
    addProblemPages();
    handOver();
    const QString all = QString::number(engine.getCollection().size());
    EXPECT_EQ(view.pagesFoundText(), all);
    view.handleSwitch(SeoFilter::ThinContent);
    EXPECT_EQ(view.pagesIncludedText(), all);
    EXPECT_EQ(view.pagesFoundText(), "1") << "the pages the filter lists";
    view.setSearchTerm(QStringLiteral("no such term"));
    EXPECT_EQ(view.pagesFoundText(), "0");
    view.setSearchTerm(QString());
    EXPECT_FALSE(view.shortSummary().isEmpty());

    using Action = SEOManager::DoubleClick;
    // The thin content filter is still on and lists one page, so row 0 is valid and row 5 lies
    // past the end.
    EXPECT_EQ(view.doubleClickAction(0), Action::PageInspector);
    EXPECT_EQ(view.doubleClickAction(std::nullopt), Action::Nothing);
    EXPECT_EQ(view.doubleClickAction(5), Action::Nothing) << "a row past the list";
    view.handleSwitch(SeoFilter::KeywordStuffed);
    EXPECT_EQ(view.doubleClickAction(0), Action::KeywordAnalysis);
    view.setSelectedTab(SEOManager::Tab::Images);
    // On the images tab the preview is chosen even without a selected row, unlike on the main tab.
    EXPECT_EQ(view.doubleClickAction(std::nullopt), Action::ImagePreview);

    // The page's own ?, & and # must be percent-encoded. Left as they are, they would end the uri
    // parameter early and the validator would be given a cut-off address.
    EXPECT_EQ(SEOManager::validatorAddress(QStringLiteral("http://x.test/a?b=1&c=#d")),
        "https://validator.w3.org/check?uri=http%3A%2F%2Fx.test%2Fa%3Fb%3D1%26c%3D%23d");
    EXPECT_TRUE(view.isInSEOManagersCollection(engine.getCollection().first()));
    // Made without add(), so the engine and the view do not know it until setCollection() replaces
    // the list.
    KstvUrl* stranger = makePage(plain("stranger"));
    EXPECT_FALSE(view.isInSEOManagersCollection(stranger));
    view.setCollection({ stranger });
    EXPECT_TRUE(view.isInSEOManagersCollection(stranger));
}

// The shown table's CSV has the visible columns and the cells as shown, every field quoted, and at
// most 10 rows while sample reports are asked for.
TEST_F(SEOManagerTest, ShownTableCsv)
{
    // Numbers are padded to two digits, p00 to p24, so that "p05" matches a single address.
    for (int i = 0; i < 25; ++i)
        add(plain(QStringLiteral("p%1").arg(i, 2, 10, QLatin1Char('0'))), QString::number(i));
    PageSpec quoted = plain("quoted");
    quoted.title = QStringLiteral("Say \"hi\", then p05 again");
    add(quoted, "quoted");
    handOver();
    QList<TableColumn> columns = view.layout(SEOManager::Table::Main).columns();
    // Leaves two visible columns, which keeps the expected rows short enough to be written out in
    // full.
    for (TableColumn& column : columns)
        column.hidden
            = column.identifier != QLatin1String("actualurl") && column.identifier != QLatin1String("linkpagetitle");
    view.layout(SEOManager::Table::Main).setColumns(columns);

    view.setSearchTerm(QStringLiteral("p05"));
    const QStringList rows = lines(view.exportSEOAsCSV());
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0], "\"URL\",\"Title\"");
    // This page comes first because it matches in both address and title, while the other matches
    // in the title alone.
    EXPECT_EQ(rows[1], "\"(1) https://site.test/p05\",\"(1) Page p05\"");
    // Quotes inside a field are doubled, and the comma stays within the quoted field.
    EXPECT_EQ(rows[2], "\"(0) https://site.test/quoted\",\"(1) Say \"\"hi\"\", then p05 again\"");

    view.setSearchTerm(QString());
    // 25 numbered pages, the quoted one and the header.
    EXPECT_EQ(lines(view.exportSEOAsCSV()).size(), 27);
    view.setWriterOptions({ true, 0, QStringLiteral("Exporting"), ModelSettings {} });
    // The header is not part of the sample: 10 rows plus 1.
    EXPECT_EQ(lines(view.exportSEOAsCSV()).size(), 11);
    view.handleSwitch(SeoFilter::LongTitle);
    // The quoted title has 24 characters, over the limit of 20, so one page is listed under the
    // header.
    EXPECT_EQ(lines(view.exportSEOAsCSV()).size(), 2) << "fewer rows than the sample";
}

// The report's per-tag files: every page passing the tag whatever the view shows, hidden columns
// included, no file for a tag without pages, and the view's own filter left alone.
TEST_F(SEOManagerTest, PerTagCsvForTheReport)
{
    addProblemPages();
    handOver();
    view.handleSwitch(SeoFilter::LongTitle);
    // Together the filter and the search narrow the view to one page, so any influence on the
    // files below would show as missing rows.
    view.setSearchTerm(QStringLiteral("title"));
    int tagChanges = 0;
    // Comparing the tag afterwards would miss an export that switched it and switched it back;
    // counting the signals catches that too.
    QObject::connect(&view, &SEOManager::filterTagChanged, [&tagChanges] { ++tagChanges; });

    const QStringList all = lines(view.exportSEOAsCSVFilteredFor(0));
    ASSERT_EQ(all.size(), engine.getCollection().size() + 1);
    EXPECT_TRUE(all[0].contains("\"Keywords\"")) << "hidden columns are written too";
    // One comma fewer than there are columns, hidden ones included. This holds as long as no
    // column title contains a comma.
    EXPECT_EQ(all[0].count(u','), view.layout(SEOManager::Table::Main).columns().size() - 1);
    // The value starts with the address itself, without a count in front, although a search is
    // active.
    EXPECT_TRUE(all[1].startsWith("\"https://site.test/home\",\"Page home\""));

    const QStringList thin = lines(view.exportSEOAsCSVFilteredFor(SeoFilter::ThinContent));
    ASSERT_EQ(thin.size(), 2);
    EXPECT_TRUE(thin[1].startsWith("\"https://site.test/thin\""));
    EXPECT_TRUE(view.exportSEOAsCSVFilteredFor(SeoFilter::NoFollowInHead).contains("nofollow"));
    // A null string, not a header alone, is how the caller learns that there is no file to write.
    EXPECT_TRUE(view.exportSEOAsCSVFilteredFor(SeoFilter::ImagesWithoutAlt).isNull());
    EXPECT_TRUE(view.exportSEOAsCSVFilteredFor(13).isNull());

    EXPECT_EQ(view.filterTag(), SeoFilter::LongTitle);
    EXPECT_EQ(tagChanges, 0);
    EXPECT_EQ(shownNames(), QStringList { "long" });
}

// The images file takes alt texts of up to two characters, markers kept; the view's images tab
// takes only empty ones. An image without an alt attribute (an empty link text) is in both.
TEST_F(SEOManagerTest, ImagesWithoutAltTextCsv)
{
    addProblemPages();
    handOver();
    const QStringList rows = lines(view.getImagesWithoutAltTextCSV());
    // The header and images 0, 1 and 3; "A dog" is longer than two characters. The marker is kept
    // in the file but does not count towards that length.
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0], "\"Alt text\",\"Image\",\"On page\"");
    EXPECT_EQ(rows[1], "\"[alt]: \",\"https://site.test/images/image0.png\",\"https://site.test/images\"");
    EXPECT_EQ(rows[2], "\"[alt]: ab\",\"https://site.test/images/image1.png\",\"https://site.test/images\"");
    EXPECT_EQ(rows[3], "\"\",\"https://site.test/images/image3.png\",\"https://site.test/images\"")
        << "no alt attribute";
    view.handleSwitch(SeoFilter::ImagesWithoutAlt);
    EXPECT_EQ(shownAltTexts(), (QStringList { " ", "" }));
    view.handleSwitch(SeoFilter::AllPages);
    EXPECT_EQ(shownAltTexts(), (QStringList { " ", " ab", " A dog", "" }));
    // False means descending, so the longer texts come first and the missing alt text last.
    view.sortTable(SEOManager::Table::Images, QStringLiteral("linktext"), false);
    EXPECT_EQ(shownAltTexts(), (QStringList { " ab", " A dog", " ", "" }));

    // With no images left the export is null, yet the info text still has something to say.
    view.clear();
    view.setImagesCollection({});
    EXPECT_TRUE(view.getImagesWithoutAltTextCSV().isNull());
    EXPECT_FALSE(view.imagesInfoText().isEmpty());
}

// The HTML page: rows alternate the class "alt", crawled texts are escaped, and only a value that
// is itself an address becomes a link.
TEST_F(SEOManagerTest, HtmlExport)
{
    PageSpec bold = plain("bold");
    bold.title = QStringLiteral("<b>x</b>");
    add(bold, "bold");
    PageSpec second = plain("second");
    add(second, "second");
    handOver();
    QList<TableColumn> columns = view.layout(SEOManager::Table::Main).columns();
    for (TableColumn& column : columns)
        column.hidden
            = column.identifier != QLatin1String("actualurl") && column.identifier != QLatin1String("linkpagetitle");
    view.layout(SEOManager::Table::Main).setColumns(columns);

    const QString page = view.exportSEOAsHTML();
    EXPECT_TRUE(page.startsWith("<html><head><title>Data Export from Kestrovan</title>"));
    EXPECT_TRUE(
        page.contains("<tr><td class = actualurl ><a href = \"https://site.test/bold\" >https://site.test/bold</a></td>"
                      "<td class = linkpagetitle >&lt;b&gt;x&lt;/b&gt;</td></tr>"))
        << page.toStdString();
    // The class value is quoted here because it holds two names; unquoted, the space would end the
    // attribute after the first.
    EXPECT_TRUE(page.contains("<tr><td class = \"actualurl alt\" ><a href = \"https://site.test/second\" >"));
    EXPECT_FALSE(page.contains("<b>x"));
    EXPECT_TRUE(
        page.contains("<style> table{padding:2px;margin:2px;border:none; font-family:arial,sans-serif;text-align:left;"
                      "font-weight:normal} th{background:#eee;font-weight:normal} td{height:1em;"))
        << "the SEO page's rules end without a semicolon";

    view.setSearchTerm(QStringLiteral("s"));
    const QString searched = view.exportSEOAsHTML();
    // "https", "site", "test" and "second" hold one s each, hence 4. With the count in front the
    // cell is no longer an address, so the links are gone from the page.
    EXPECT_TRUE(searched.contains("<td class = actualurl >(4) https://site.test/second</td>"))
        << searched.toStdString();
    EXPECT_FALSE(searched.contains("<a href"));
}

// The end-of-scan file: the listed pages with raw values, written whole.
TEST_F(SEOManagerTest, EndOfScanCsv)
{
    addProblemPages();
    handOver();
    view.setSearchTerm(QStringLiteral("thin"));
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("seo.csv"));
    ASSERT_TRUE(view.exportSEOAsCSVAndSaveTo(path).ok());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList rows = lines(QString::fromUtf8(file.readAll()));
    ASSERT_EQ(rows.size(), 2);
    // The search picks the listed page, but its count is not written into the file.
    EXPECT_TRUE(rows[1].startsWith("\"https://site.test/thin\",\"Page thin\"")) << rows[1].toStdString();
    // The folder "missing" does not exist and is not created for the export, so writing fails.
    EXPECT_FALSE(view.exportSEOAsCSVAndSaveTo(folder.filePath(QStringLiteral("missing/seo.csv"))).ok());
}

// Saving an export logs a failure with the file as an address (CSV) or a name (HTML), and a CSV's
// success; the end-of-scan file's failure names its reason.
TEST_F(SEOManagerTest, ExportLogLines)
{
    QTemporaryDir folder;
    defaults.set(QStringLiteral("verbosity"), 1);
    Log::setDefaults(&defaults);
    const QString logPath = folder.filePath(QStringLiteral("test.log"));
    Log::setFilePath(logPath);
    // Returns an empty text while the log file does not exist yet, so the first length measured
    // below is 0.
    auto logText = [&logPath] {
        QFile file(logPath);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    using Format = SEOManager::ExportFormat;
    const QString good = folder.filePath(QStringLiteral("seo"));
    // A path below the log file, which is a regular file and cannot act as a folder, so opening it
    // fails on any platform.
    const QString bad = folder.filePath(QStringLiteral("test.log/inside"));
    const struct {
        Format format;
        QString path;
        QString line;
    } cases[] = {
        { Format::Csv, good,
            QStringLiteral("Successful saving data to %1\n").arg(QUrl::fromLocalFile(good).toString()) },
        { Format::Csv, bad,
            QStringLiteral("Unsuccessful exporting data to %1\n").arg(QUrl::fromLocalFile(bad).toString()) },
        { Format::Html, bad, QStringLiteral("Unsuccessful exporting data to %1\n").arg(bad) },
        { Format::Html, good, QString() },
    };
    for (const auto& c : cases) {
        // The log keeps growing across the cases, so its length is taken first and just the text
        // added after it is compared.
        const qsizetype before = logText().size();
        EXPECT_EQ(SEOManager::saveExport(c.path, QStringLiteral("x"), c.format).ok(), c.path == good);
        const QString written = logText().mid(before);
        if (c.line.isEmpty())
            EXPECT_TRUE(written.isEmpty()) << written.toStdString();
        else
            EXPECT_TRUE(written.contains(c.line)) << written.toStdString();
    }
    addProblemPages();
    handOver();
    EXPECT_FALSE(view.exportSEOAsCSVAndSaveTo(bad).ok());
    // The reason has to mention the path that failed, recognised here by the log file's name in
    // it.
    EXPECT_TRUE(logText().contains(
        QRegularExpression(QStringLiteral("Error writing SEO: .+\nSuggest: .+\nReason: .*test\\.log"))))
        << logText().toStdString();
    // The log is shared by the whole process, while the defaults and the folder end with this
    // test. Without the reset it would keep a pointer to a destroyed object. The checks above are
    // EXPECTs, so a failed one still gets here.
    Log::setFilePath(QString());
    Log::setDefaults(nullptr);
}
