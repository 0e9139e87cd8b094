#pragma once

#include "lists/OutlineExportSource.h"
#include "lists/TableLayout.h"
#include "lists/qbDataSource.h"
#include "platform/Result.h"
#include "seo/spelling/MisspelledWords.h"
#include "services/SpellingViewService.h"

#include <QObject>
#include <QSet>

#include <functional>
#include <optional>

class Defaults;
class SpellingCountUpdator;

/// The spelling and grammar results of one site window, without widgets: the pages with errors
/// (the by-page table), the misspelled words with their pages (the by-word outline), the count
/// fields, learning and removing words, the reviewed mark, the exports and the report fragments.
/// The pane in gui/ shows it; the crawl hands it its data as the `SpellingViewService`.
///
/// It holds the scan's SEO page collection and a copy of the misspelled-word dictionary; it only
/// ever removes words from that copy. Main thread only.
class TrvlnSpellingManager final : public QObject, public qbDataSource, public SpellingViewService {
    Q_OBJECT
public:
    /// The site's check-spelling and check-grammar switches as they are now.
    struct Checks {
        bool spelling = false;
        bool grammar = false;
    };
    /// One count field: its text and whether it takes the warnings colour (else the good one).
    struct CountField {
        QString text;
        bool warning = false;
        bool operator==(const CountField&) const = default;
    };
    struct InfoFields {
        /// Pages examined.
        QString pagesFound;
        CountField spelling;
        CountField grammar;
    };
    /// A review to open: the page, its URL as the review shows it and the word under review
    /// (none: every error of the page).
    struct ReviewRequest {
        KstvUrl* page = nullptr;
        QString url;
        std::optional<QString> word;
    };
    /// The columns of the by-word outline: the word (carrying the disclosure triangles) and the
    /// occurrence text or page URL.
    static inline const QString wordColumn = QStringLiteral("duffword");
    static inline const QString urlColumn = QStringLiteral("url");

    explicit TrvlnSpellingManager(SpellingCountUpdator& updator, QObject* parent = nullptr);
    ~TrvlnSpellingManager() override;

    void setChecks(std::function<Checks()> checks) { m_checks = std::move(checks); }
    Checks checks() const { return m_checks ? m_checks() : Checks {}; }
    /// Null: the shared defaults.
    void setDefaults(Defaults* defaults) { m_defaults = defaults; }
    SpellingCountUpdator& updator() { return m_updator; }

    // Data from the crawl.

    /// Drops the collection, the page list and the words; the views show nothing. Recounts still
    /// running for the old pages are forgotten.
    void clear() override;
    /// Holds the pages (the pages examined) and fills the count fields.
    void setCollection(const QList<KstvUrl*>& pages) override;
    void setMisspelledWordDictionary(const QHash<QString, QList<KstvUrl*>>& words) override;
    void setMisspelledWords(MisspelledWords words);
    /// Reloads the by-word outline, then the by-page table.
    void reloadData() override;

    const QList<KstvUrl*>& pages() const { return m_pages; }
    const MisspelledWords& getMisspelledWordDictionary() const { return m_words; }
    /// Whether the outline has a word or the page list a page.
    bool dataAvailableForSpelling();

    // The by-page table.

    /// The pages with errors not marked reviewed, in the table's sort order; none while both
    /// switches are off. Built when needed; the two counts come from the same pass.
    const QList<KstvUrl*>* getSpellingCollection();
    void clearSpellingCollection();
    /// Pages of the collection with spelling (grammar) errors, reviewed or not, as of the last
    /// build of the page list.
    int spellingPagesCount() const { return m_spellingPagesCount; }
    int grammarPagesCount() const { return m_grammarPagesCount; }
    /// Rows of the by-page table.
    int pageRowCount();
    /// The page at a row of the by-page table; null outside it.
    KstvUrl* pageAtRow(int row);
    /// What the by-page table shows in a cell: the column-key text, or "" for the spelling or
    /// grammar count while its switch is off.
    QString pageCellText(const KstvUrl& page, const QString& identifier) const;
    TableLayout& pageTableLayout() { return m_pageLayout; }
    /// Sorts the by-page table by a column key (the header click).
    void sortPagesBy(const QString& key, bool ascending);

    // The count fields.

    /// Fills the count fields from the collection and the page list.
    void updateInfoFields();
    const InfoFields& infoFields() const { return m_info; }

    // The by-word outline.

    const TableLayout& wordOutlineLayout() const { return m_wordLayout; }
    /// The words in dictionary order.
    const QStringList& words();
    /// Rebuilds the word order from the dictionary now.
    void updateMisspelledWordsSortArray();
    QString wordCellText(const QString& word, const QString& identifier) const;
    QString pageRowCellText(const KstvUrl& page, const QString& identifier) const;
    bool isExpanded(const QString& word) const { return m_expanded.contains(word); }
    /// The outline's own expansion, kept here so exports and reports see the rows as shown.
    void setExpanded(const QString& word, bool expanded);
    void expandAllButton();
    void collapseAllButton();
    /// The outline's rows as shown.
    const OutlineExportSource& wordOutline() const { return m_outline; }

    // Actions.

    /// The review for a row of the by-page table: every error of the page.
    std::optional<ReviewRequest> reviewForPageRow(int row);
    /// The review for a page row under a word of the outline: that word only. A word row gives
    /// none.
    std::optional<ReviewRequest> reviewForWordRow(const QString& word, KstvUrl* page) const;
    /// A word was learned or removed: its pages are counted again in the background and the word
    /// leaves the outline. The page list and the count fields follow when the recount ends.
    void spellingDiallogDidLearnWord(const std::optional<QString>& word);
    /// Teaches the spell checker each word (page rows are never passed here) and removes it.
    void learnAllSelected(const QStringList& words);
    /// Removes each word without teaching it.
    void removeWithoutLearning(const QStringList& words);
    /// The review window closed: when "removeWhenSpellingReviewed" holds any value (it is
    /// registered at start-up), the page selected in the by-page table is marked reviewed and
    /// leaves the table (it stays in the counts).
    void spellingDiallogDidFinishReviewing(std::optional<int> selectedPageRow);

    // Exports and report fragments.

    QString exportSpellingAsCSV();
    QString exportSpellingAsHTML();
    QString exportWordsAsCSV();
    /// Empty when the outline has no rows.
    QString exportWordsAsHTML();
    /// The CSV of the whole outline with every word expanded (the full report).
    QString getmisspelledWordReportAllExanded();
    QString getBadSpellingAndGrammarShortSummary();
    QString getBadSpellingShortSummary();
    /// Writes an export as UTF-8, replacing the file only when complete; a failure is logged.
    static Result<void> saveExport(const QString& path, const QString& text);

    // qbDataSource: the by-page table's rows are the page list.
    std::int64_t numberOfRowsInTableView(const TableLayout& table) override;
    KstvDataObject* getnthVisibleItem(std::int64_t index) override;
    QString tableViewCellText(const TableLayout& table, const KstvDataObject& record, const QString& identifier,
        const ModelSettings& display) const override;
    bool tableViewShowsRecord(const KstvDataObject& record) const override;

Q_SIGNALS:
    /// The page list was dropped or reordered: the table reloads.
    void pagesChanged();
    /// The words or their expansion changed: the outline reloads.
    void wordsChanged();
    void infoFieldsChanged();

private:
    QString pageCellText(const KstvUrl& page, const QString& identifier, const ModelSettings& display) const;
    /// The display preferences of the defaults this manager reads, as they are now.
    ModelSettings display() const;
    class WordOutline final : public OutlineExportSource {
    public:
        explicit WordOutline(TrvlnSpellingManager& manager)
            : m_manager(manager)
        {
        }
        const TableLayout& tableLayout() const override { return m_manager.m_wordLayout; }
        int outlineColumnIndex() const override { return 0; }
        qint64 numberOfRows() const override;
        bool isRowExpandable(qint64 row) const override;
        QString cellText(qint64 row, const QString& columnIdentifier) const override;
        std::optional<QColor> labelColorForRow(qint64) const override { return std::nullopt; }
        void invalidate() { m_rows.reset(); }

    private:
        struct Row {
            int word;
            // -1 on a word row.
            int page;
        };
        const std::vector<Row>& rows() const;
        TrvlnSpellingManager& m_manager;
        mutable std::optional<std::vector<Row>> m_rows;
    };

    bool removeWhenReviewed() const;
    void sortPageList();
    void removeWord(const QString& word);
    void recountEnded();
    CountField countField(bool checked, int count) const;

    SpellingCountUpdator& m_updator;
    std::function<Checks()> m_checks;
    Defaults* m_defaults = nullptr;
    QList<KstvUrl*> m_pages;
    MisspelledWords m_words;
    std::optional<QStringList> m_wordOrder;
    QSet<QString> m_expanded;
    std::optional<QList<KstvUrl*>> m_pageList;
    std::optional<SortDescriptor> m_pageSort;
    int m_spellingPagesCount = 0;
    int m_grammarPagesCount = 0;
    InfoFields m_info;
    TableLayout m_pageLayout;
    TableLayout m_wordLayout;
    WordOutline m_outline { *this };
};
