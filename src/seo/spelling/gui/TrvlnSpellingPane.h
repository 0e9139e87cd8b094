#pragma once

#include <QWidget>

#include <functional>
#include <optional>

class KstvUrl;
class MisspelledWordsTreeModel;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableView;
class QTreeView;
class QUrl;
class SpellingPagesTableModel;
class SpellingReviewDialog;
class TrvlnSpellingManager;

/// The spelling pane of a site window (main pane "10"): the count fields, the by-page table (tab
/// "0") and the by-word outline (tab "1") with their word actions, the exports and the review
/// dialog.
class TrvlnSpellingPane final : public QWidget {
    Q_OBJECT
public:
    explicit TrvlnSpellingPane(TrvlnSpellingManager& manager, QWidget* parent = nullptr);
    ~TrvlnSpellingPane() override;

    /// Asks where an export goes ("csv" or "html"); empty cancels. A save panel unless replaced.
    void setSavePathChooser(std::function<QString(const QString& extension)> chooser)
    {
        m_chooseSavePath = std::move(chooser);
    }
    void setUrlOpener(std::function<void(const QUrl&)> opener);

    // Actions of the buttons and the double-click.
    void spellingDoubleClick();
    void learnAllSelected();
    void removeWithoutLearning();
    void expandAll();
    void collapseAll();
    void copyURLInSpellingView();
    void visitURLInSpellingView();
    /// Exports the front tab; the save panel comes on a later pass of the event loop.
    void exportSpellingAsCSVMenuItem();
    void exportSpellingAsHTMLMenuItem();

    QTabWidget* tabs() const { return m_tabs; }
    QTableView* pageTable() const { return m_pageTable; }
    QTreeView* wordOutline() const { return m_wordOutline; }
    MisspelledWordsTreeModel* wordModel() const { return m_wordModel; }
    SpellingReviewDialog* reviewDialog() const { return m_dialog; }
    QLabel* pagesFoundField() const { return m_pagesFound; }
    QLabel* spellingErrorsField() const { return m_spellingErrors; }
    QLabel* grammarErrorsField() const { return m_grammarErrors; }
    QPushButton* learnButton() const { return m_learnButton; }

private:
    enum class ExportFormat { Csv, Html };
    void exportFrontTab(ExportFormat format);
    void refreshInfoFields();
    void restoreExpansion();
    QStringList selectedWords() const;
    std::optional<int> selectedPageRow() const;
    void saveLater(const QString& text, const QString& extension);

    TrvlnSpellingManager& m_manager;
    SpellingPagesTableModel* m_pageModel = nullptr;
    MisspelledWordsTreeModel* m_wordModel = nullptr;
    SpellingReviewDialog* m_dialog = nullptr;
    std::function<QString(const QString&)> m_chooseSavePath;
    std::function<void(const QUrl&)> m_openUrl;
    bool m_restoring = false;
    KstvUrl* m_selectedPage = nullptr;

    QLabel* m_pagesFound = nullptr;
    QLabel* m_spellingErrors = nullptr;
    QLabel* m_spellingErrorsLabel = nullptr;
    QLabel* m_grammarErrors = nullptr;
    QLabel* m_grammarErrorsLabel = nullptr;
    QTabWidget* m_tabs = nullptr;
    QTableView* m_pageTable = nullptr;
    QTreeView* m_wordOutline = nullptr;
    QPushButton* m_learnButton = nullptr;
};
