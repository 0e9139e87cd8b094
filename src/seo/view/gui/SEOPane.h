#pragma once

#include "seo/view/SEOManager.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class ColumnChooserButton;
class Defaults;
class KstvUrl;
class QBRadarChartView;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QTableView;
class QUrl;
class SeoImagePreview;

/// The SEO pane of a site window (main pane "9"): the filter pop-up, the search field with its
/// content box, the page counts, the images, main and meta-data tabs (identifiers "1", "2", "3"),
/// the short summary with its chart, the exports and the double-click and context actions.
class SEOPane final : public QWidget {
    Q_OBJECT
public:
    SEOPane(SEOManager& manager, Defaults& defaults, QWidget* parent = nullptr);
    ~SEOPane() override;

    /// Opens the page inspector of a page (the window's inspectors).
    void setInspectorOpener(std::function<void(KstvUrl*)> opener) { m_showInspector = std::move(opener); }
    void setUrlOpener(std::function<void(const QUrl&)> opener) { m_openUrl = std::move(opener); }
    /// Asks where an export goes ("csv" or "html"); empty cancels. A save panel unless replaced.
    void setSavePathChooser(std::function<QString(const QString& extension)> chooser)
    {
        m_chooseSavePath = std::move(chooser);
    }

    // Actions.

    /// The tables' double action and the window's Info command: the image preview on the images
    /// tab, the keyword window of the selected page under "Keyword stuffed", else its inspector.
    void SEODoubleClick();
    /// The page selected in the meta-data table while that tab is in front, else in the main table.
    KstvUrl* selectedPage() const;
    void copyURL();
    void visitURL();
    void validateURL();
    void summaryToClip();
    /// Exports the front tab's table; the save panel comes on a later pass of the event loop.
    void exportSEOAsCSV();
    void exportSEOAsHTML();
    /// Chooses a filter tag as the pop-up does.
    void selectFilterTag(int tag);

    QComboBox* filterPopUp() const { return m_filter; }
    QLineEdit* searchField() const { return m_search; }
    QCheckBox* contentBox() const { return m_contentBox; }
    QTabWidget* tabs() const { return m_tabs; }
    QTableView* table(SEOManager::Table table) const;
    QLabel* pagesIncludedField() const { return m_pagesIncluded; }
    QLabel* pagesFoundField() const { return m_pagesFound; }
    QLabel* imagesInfoField() const { return m_imagesInfo; }
    QPlainTextEdit* summaryView() const { return m_summary; }
    QBRadarChartView* radarChart() const { return m_chart; }
    /// Null until an image was previewed.
    SeoImagePreview* imagePreview() const;

private:
    void addTable(SEOManager::Table table, const QString& name, const QString& title);
    void syncHiddenColumns(SEOManager::Table table);
    /// The selected row of the meta-data table while its tab is in front, else of the main table.
    std::optional<int> selectedPageRow() const;
    void refreshFields();
    void openAddress(const QString& text);
    void showImagePreview();
    void saveLater(const QString& text, const QString& extension);
    void showContextMenu(QTableView* view, const QPoint& position);

    SEOManager& m_manager;
    Defaults& m_defaults;
    std::function<void(KstvUrl*)> m_showInspector;
    std::function<void(const QUrl&)> m_openUrl;
    std::function<QString(const QString&)> m_chooseSavePath;

    QComboBox* m_filter = nullptr;
    QLineEdit* m_search = nullptr;
    QTimer m_searchPause;
    QCheckBox* m_contentBox = nullptr;
    QLabel* m_pagesIncluded = nullptr;
    QLabel* m_pagesFound = nullptr;
    QLabel* m_imagesInfo = nullptr;
    QPlainTextEdit* m_summary = nullptr;
    QBRadarChartView* m_chart = nullptr;
    QTabWidget* m_tabs = nullptr;
    QTableView* m_tables[3] = {};
    ColumnChooserButton* m_mainColumns = nullptr;
    ColumnChooserButton* m_metaColumns = nullptr;
    QPointer<SeoImagePreview> m_preview;
};
