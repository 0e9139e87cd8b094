#pragma once

#include "crawl/ScanRunState.h"
#include "model/MainPane.h"
#include "sites/KstvMainPanes.h"

#include <QMap>
#include <QStackedWidget>

#include <cstdint>

class QBPieChartView;
class QBRadarChartView;
class QLabel;
class QProgressBar;
class QPushButton;
class v7MainTabViewHost;

/// The panes of a site window, one at a time: sites, summary, settings, results choice, scanning
/// and one pane per kind of result (`MainPane`). It runs
/// the steps that belong to leaving and entering panes, slides the new pane in, and owns the
/// scanning pane's texts, progress bar, scan button and live-view switch.
class v7MainTabView final : public QStackedWidget, public KstvMainPanes {
    Q_OBJECT
public:
    /// Where a newly shown pane comes from.
    enum class Slide { None, FromLeft, FromRight };

    explicit v7MainTabView(QWidget* parent = nullptr);
    ~v7MainTabView() override;

    void setHost(v7MainTabViewHost* host) { m_host = host; }
    /// Puts a widget in the place of that pane (the window's own panes go here).
    void setPane(MainPane which, QWidget* pane);
    QWidget* pane(MainPane which) const { return m_panes.value(which); }
    /// Panes slide in when shown (off for tests and screenshots).
    void setAnimated(bool on) { m_animated = on; }

    /// Which side the pane `entered` slides in from when `left` (if any) was showing.
    static Slide slideFor(MainPane entered, std::optional<MainPane> left);
    Slide lastSlide() const { return m_lastSlide; }

    // KstvMainPanes.
    std::optional<MainPane> tabInView() const override;
    bool userWantsToOpenOrCreateASite() override;

    bool isLiveview() const { return m_liveview; }

    // The scanning pane.
    void clearInfo();
    void setLimitCrawl(const QString& directory);
    void setSinglePageMode(bool on);
    void updateInfoOperation(const QString& text);
    void updateInfoLinksChecked(const QString& text);
    void updateInfoPagesChecked(const QString& text);
    /// The progress bar's maximum and value; the page count is not shown.
    void updateScanningProgress(std::int64_t maximum, std::int64_t value, std::int64_t pages);
    /// What the scan button does by the run state; its title follows.
    void setGoAction(GoAction action);
    GoAction goAction() const { return m_goAction; }

    QLabel* operationLabel() const { return m_operation; }
    QLabel* linksCheckedLabel() const { return m_linksChecked; }
    QLabel* pagesCheckedLabel() const { return m_pagesChecked; }
    QLabel* statusLabel() const { return m_status; }
    QProgressBar* progressBar() const { return m_progress; }
    QPushButton* goButton() const { return m_goButton; }
    QPushButton* liveviewButton() const { return m_liveviewButton; }
    QWidget* liveviewContainer() const { return m_liveviewContainer; }
    /// The live charts of a scan: the SEO problem shares and the bad and dubious link shares.
    QBRadarChartView* scanningRadarChart() const { return m_radarChart; }
    QBPieChartView* scanningPieChart() const { return m_pieChart; }

public Q_SLOTS:
    void showSites() override;
    void showSummary();
    void showSettings() override;
    void showResultsChoice() override;
    void showScanning() override;
    void showResultsLinks();
    void showResultsSitemap();
    void showResultsSEO();
    void showResultsSpelling();
    void showResultsOrphans();
    void showResultsRogue();
    void crawlHasFinished();
    void dataDidLoad();
    void toggleLiveview();

Q_SIGNALS:
    /// A pane was entered (after the steps, before the slide ends).
    void paneShown(MainPane pane);

private:
    QWidget* makeScanningPane();
    void select(MainPane which);
    void leaveAndEnterSteps(std::optional<MainPane> left, MainPane entered);
    void slideIn(QWidget* pane, Slide slide);

    v7MainTabViewHost* m_host = nullptr;
    QMap<MainPane, QWidget*> m_panes;
    bool m_animated = true;
    Slide m_lastSlide = Slide::None;

    QLabel* m_operation = nullptr;
    QLabel* m_linksChecked = nullptr;
    QLabel* m_pagesChecked = nullptr;
    QLabel* m_status = nullptr;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_goButton = nullptr;
    QPushButton* m_liveviewButton = nullptr;
    QWidget* m_liveviewContainer = nullptr;
    QBRadarChartView* m_radarChart = nullptr;
    QBPieChartView* m_pieChart = nullptr;
    GoAction m_goAction = GoAction::Start;
    bool m_liveview = false;
    bool m_liveviewWarned = false;
};
