#pragma once

#include "lists/RecordSorter.h"
#include "lists/TableLayout.h"
#include "lists/qbDataSource.h"
#include "model/ModelSettingsBinding.h"
#include "platform/Result.h"
#include "seo/view/SeoFilter.h"
#include "services/SeoViewService.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class Defaults;
class KstvLinkInstance;
class KstvUrl;
class SeoEngineService;
class SeoRecordLookups;

/// The SEO results of one site window, without widgets: every page of the SEO page collection with
/// its SEO data in a main table and a meta-data table (the same rows), the images tab, the filter
/// tag and the search term with its counts, the short summary and page counts, and the exports. The
/// pane in gui/ shows it; the crawl hands it its data as the `SeoViewService`.
///
/// The rows are the view's own list: filtering never touches the visibility flags of the shared page
/// records, which other views read. Filtering, counting and sorting run on the main thread once the
/// scan has ended, so the collection never grows under them.
class SEOManager final : public QObject, public qbDataSource, public SeoViewService {
    Q_OBJECT
public:
    /// The three tabs, by their identifiers.
    enum class Tab { Images = 1, Main = 2, MetaData = 3 };
    enum class Table { Main, MetaData, Images };
    /// What a double-click (or the Info command) opens for the selection.
    enum class DoubleClick { Nothing, ImagePreview, KeywordAnalysis, PageInspector };

    explicit SEOManager(Defaults& defaults, QObject* parent = nullptr);
    ~SEOManager() override;

    /// Where the duplicate groups of tags 2, 6 and 9 come from (the SEO engine); without one those
    /// tags list no page.
    /// The SEO engine whose duplicate groups the filters and the "possibleduplicates" column read.
    void setGroupSource(SeoEngineService* engine);

    // SeoViewService.

    /// Empties the view: no pages, no images, tag 0, no sort, no summary, "0" pages included.
    void clear() override;
    /// Holds the pages by reference and filters them.
    void setCollection(const QList<KstvUrl*>& pages) override;
    void setShortSummary(const QString& summary) override;
    /// The pages-included count shows the pages of the collection, the pages-found count the pages
    /// listed.
    void updateStatusFields() override;
    void setImagesCollection(const QList<KstvLinkInstance*>& images) override;
    void reloadData() override;
    /// Pages in the collection, listed or not.
    std::int64_t getCount() const override { return std::int64_t(m_pages.size()); }

    const QList<KstvUrl*>& pages() const { return m_pages; }
    /// Whether the view has results to offer: the collection holds a page (a filter that lists
    /// nothing still leaves results to show and export).
    bool dataAvailableForSEO() const { return !m_pages.isEmpty(); }
    /// Constant time: the scan-data writer asks it for every record.
    bool isInSEOManagersCollection(const KstvUrl* page) const;

    // Filter, search and tabs.

    int filterTag() const { return m_tag; }
    /// The pop-up's choice: filters, and brings the images tab forward for tag 12, the main tab
    /// for any other.
    void handleSwitch(int tag);
    const QString& searchTerm() const { return m_term; }
    /// The search field's action: filters with the term (taken as it is, not trimmed).
    void setSearchTerm(const QString& term);
    bool countKeywordsInContent() const { return m_countInContent; }
    /// With a term set, the size column shows the occurrences in the page content too.
    void setCountKeywordsInContent(bool on);
    Tab selectedTab() const { return m_tab; }
    void setSelectedTab(Tab tab);
    /// Applies the tag and the term to the collection, then sorts: by the total occurrences with a
    /// term, else by the main table's column sort; the images keep their sort.
    void SEOfilter();

    // Rows and cells.

    TableLayout& layout(Table table);
    const TableLayout& layout(Table table) const;
    /// Rows of the main and meta-data tables (both show the same rows).
    int pageRowCount() const { return int(m_visible.size()); }
    KstvUrl* pageAtRow(int row) const;
    /// A cell of the main or meta-data table: the column-key text, "(n) text" for the searched
    /// fields while a term is set.
    /// A page's column text, the lookup columns read from the SEO engine's groups.
    QString pageFieldText(const KstvUrl& page, const QString& key) const;
    RecordSorter::SortValue pageSortValue() const;
    QString pageCellText(const KstvUrl& page, const QString& key) const;
    /// The images the images tab lists: those without alt text with a term or tag 12, else all.
    const QList<KstvLinkInstance*>& shownImages();
    int imageRowCount() { return int(shownImages().size()); }
    KstvLinkInstance* getnthVisibleImage(int row);
    /// Images of the image list whose alt text is empty (the alt-text rule of the SEO engine);
    /// derived once per image list.
    const QList<KstvLinkInstance*>& getImagesWithoutAltText();
    static QString imageCellText(const KstvLinkInstance& image, const QString& key);
    /// The images tab's message line: set when there is no image to show.
    QString imagesInfoText() const;
    /// A column-header click: the main and meta-data tables sort their shared rows by the key, the
    /// images tab its image lists.
    void sortTable(Table table, const QString& key, bool ascending);

    // Fields.

    const QString& shortSummary() const { return m_summary; }
    const QString& pagesIncludedText() const { return m_pagesIncluded; }
    /// The pages the table lists under the current filter tag and search term.
    const QString& pagesFoundText() const { return m_pagesFound; }

    // Actions.

    /// What a double-click on `row` of the front tab opens: the image preview on the images tab,
    /// the keyword window under tag 10, else the page inspector; nothing without a row.
    DoubleClick doubleClickAction(std::optional<int> row) const;
    /// The markup validator's check page for a page, the page address percent-encoded as the
    /// query value.
    static QString validatorAddress(const QString& pageUrl);

    // Exports.

    /// CSV of the front tab's table as shown: visible columns, cells as shown, at most 10 rows
    /// while "sampleReports" is on.
    QString exportSEOAsCSV();
    /// An HTML page of the front tab's table as shown.
    QString exportSEOAsHTML();
    /// The end-of-scan CSV: the main table's visible columns and listed pages, raw values.
    Result<void> exportSEOAsCSVAndSaveTo(const QString& path);
    /// CSV of every page of the collection passing `tag`, every column of the main table, hidden
    /// ones too; the view's own filter is left as it is. A null text when no page passes.
    QString exportSEOAsCSVFilteredFor(int tag);
    /// CSV of the images whose alt text is at most two characters, every column of the images
    /// table. A null text when none qualifies.
    QString getImagesWithoutAltTextCSV();
    enum class ExportFormat { Csv, Html };
    /// Writes an export as UTF-8, replacing the file only when complete; a failure is logged, and
    /// so is a CSV's success.
    static Result<void> saveExport(const QString& path, const QString& text, ExportFormat format);

    // qbDataSource: the writers read the main table through these.
    std::int64_t numberOfRowsInTableView(const TableLayout& table) override;
    KstvDataObject* getnthVisibleItem(std::int64_t index) override;
    /// The manager's own display preferences answer, as on screen.
    QString tableViewCellText(const TableLayout& table, const KstvDataObject& record, const QString& identifier,
        const ModelSettings& display) const override;
    bool tableViewShowsRecord(const KstvDataObject&) const override { return true; }

Q_SIGNALS:
    /// The rows of the main and meta-data tables changed (filter, sort, new collection).
    void pagesChanged();
    void imagesChanged();
    /// The cells changed without the rows changing (the content box).
    void cellsChanged();
    void tabChanged(SEOManager::Tab tab);
    void filterTagChanged(int tag);
    void fieldsChanged();

private:
    SeoFilter currentFilter() const;
    void applyImageSort();
    QString cellOfRow(Table table, qint64 row, const QString& key);
    qint64 rowCountOf(Table table);
    Table frontTable() const;
    static Table tableOfTab(Tab tab);

    Defaults& m_defaults;
    ModelSettingsBinding m_display;
    SeoEngineService* m_groups = nullptr;
    std::unique_ptr<SeoRecordLookups> m_lookups;
    QList<KstvUrl*> m_pages;
    // Built when first asked for, dropped with the collection.
    mutable std::optional<QSet<const KstvUrl*>> m_pageSet;
    std::vector<KstvDataObject*> m_visible;
    std::optional<QList<KstvLinkInstance*>> m_images;
    std::optional<QList<KstvLinkInstance*>> m_imagesWithoutAlt;
    QList<KstvLinkInstance*> m_noImages;
    int m_tag = SeoFilter::AllPages;
    QString m_term;
    bool m_countInContent = false;
    Tab m_tab = Tab::Main;
    std::optional<SortDescriptor> m_pageSort;
    std::optional<SortDescriptor> m_imageSort;
    QString m_summary;
    QString m_pagesIncluded = QStringLiteral("0");
    QString m_pagesFound = QStringLiteral("0");
    TableLayout m_mainLayout;
    TableLayout m_metaLayout;
    TableLayout m_imagesLayout;
};
