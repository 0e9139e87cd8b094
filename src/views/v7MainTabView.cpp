#include "views/v7MainTabView.h"

#include "platform/Localiser.h"
#include "platform/Log.h"
#include "views/QBPieChartView.h"
#include "views/QBRadarChartView.h"
#include "views/v7MainTabViewHost.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

/// The pane titles of panes whose contents belong to later work; they show what they are for.
QString placeholderTitle(const QString& identifier)
{
    static const QHash<QString, QString> titles {
        { QStringLiteral("1"), QStringLiteral("Sites") },
        { QStringLiteral("2"), QStringLiteral("Summary") },
        { QStringLiteral("3"), QStringLiteral("Settings and options") },
        { QStringLiteral("4"), QStringLiteral("Results selection") },
        { QStringLiteral("6"), QStringLiteral("Links") },
        { QStringLiteral("8"), QStringLiteral("Sitemap") },
        { QStringLiteral("9"), QStringLiteral("SEO") },
        { QStringLiteral("10"), QStringLiteral("Spelling and Grammar") },
        { QStringLiteral("15"), QStringLiteral("Orphaned pages") },
        { QStringLiteral("16"), QStringLiteral("Insecure / mixed content") },
    };
    return localised(titles.value(identifier));
}

QWidget* makePlaceholder(const QString& identifier)
{
    auto* label = new QLabel(placeholderTitle(identifier));
    label->setAlignment(Qt::AlignCenter);
    label->setEnabled(false);
    return label;
}

}

v7MainTabView::v7MainTabView(QWidget* parent)
    : QStackedWidget(parent)
{
    for (const QString& identifier : paneIdentifiers()) {
        QWidget* pane = identifier == QStringLiteral("5") ? makeScanningPane() : makePlaceholder(identifier);
        pane->setObjectName(QStringLiteral("pane") + identifier);
        m_panes.insert(identifier, pane);
        addWidget(pane);
    }
    setCurrentWidget(m_panes.value(QStringLiteral("1")));
}

v7MainTabView::~v7MainTabView() = default;

const QStringList& v7MainTabView::paneIdentifiers()
{
    static const QStringList identifiers { QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
        QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("8"), QStringLiteral("9"),
        QStringLiteral("10"), QStringLiteral("15"), QStringLiteral("16") };
    return identifiers;
}

QWidget* v7MainTabView::makeScanningPane()
{
    auto* pane = new QWidget;
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(24, 24, 24, 24);

    m_operation = new QLabel(pane);
    QFont bold = m_operation->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    m_operation->setFont(bold);
    m_operation->setObjectName(QStringLiteral("operation"));

    // Links checked sits just right of pages checked, whatever the width of the pages text.
    auto* counts = new QHBoxLayout;
    counts->setSpacing(5);
    m_pagesChecked = new QLabel(pane);
    m_pagesChecked->setObjectName(QStringLiteral("pagesChecked"));
    m_linksChecked = new QLabel(pane);
    m_linksChecked->setObjectName(QStringLiteral("linksChecked"));
    counts->addWidget(m_pagesChecked);
    counts->addWidget(m_linksChecked);
    counts->addStretch(1);

    m_progress = new QProgressBar(pane);
    m_progress->setTextVisible(false);
    m_status = new QLabel(pane);
    m_status->setObjectName(QStringLiteral("status"));

    auto* buttons = new QHBoxLayout;
    m_goButton = new QPushButton(localised(m_goTitle), pane);
    m_goButton->setObjectName(QStringLiteral("goButton"));
    m_goButton->setDefault(true);
    m_liveviewButton = new QPushButton(localised(QStringLiteral("Live view")), pane);
    m_liveviewButton->setObjectName(QStringLiteral("liveviewButton"));
    buttons->addWidget(m_goButton);
    buttons->addWidget(m_liveviewButton);
    buttons->addStretch(1);

    auto* charts = new QHBoxLayout;
    m_pieChart = new QBPieChartView(pane);
    m_pieChart->setObjectName(QStringLiteral("scanningPieChart"));
    m_pieChart->setFixedSize(160, 160);
    m_radarChart = new QBRadarChartView(pane);
    m_radarChart->setObjectName(QStringLiteral("scanningRadarChart"));
    m_radarChart->setFixedSize(160, 160);
    charts->addWidget(m_pieChart);
    charts->addWidget(m_radarChart);
    charts->addStretch(1);

    m_liveviewContainer = new QWidget(pane);
    m_liveviewContainer->setObjectName(QStringLiteral("liveview"));
    m_liveviewContainer->hide();

    layout->addWidget(m_operation);
    layout->addLayout(counts);
    layout->addWidget(m_progress);
    layout->addWidget(m_status);
    layout->addLayout(buttons);
    layout->addLayout(charts);
    layout->addWidget(m_liveviewContainer, 1);
    layout->addStretch(0);

    connect(m_goButton, &QPushButton::clicked, this, [this] {
        if (m_host)
            m_host->goPressed();
    });
    connect(m_liveviewButton, &QPushButton::clicked, this, &v7MainTabView::toggleLiveview);
    clearInfo();
    m_operation->clear();
    return pane;
}

void v7MainTabView::setPane(const QString& identifier, QWidget* pane)
{
    QWidget* old = m_panes.value(identifier);
    if (!old || !pane || old == pane)
        return;
    const int index = indexOf(old);
    const bool wasCurrent = currentWidget() == old;
    insertWidget(index, pane);
    removeWidget(old);
    old->deleteLater();
    m_panes.insert(identifier, pane);
    if (wasCurrent)
        setCurrentWidget(pane);
}

QString v7MainTabView::tabInView() const
{
    QWidget* current = currentWidget();
    for (auto it = m_panes.cbegin(); it != m_panes.cend(); ++it) {
        if (it.value() == current)
            return it.key();
    }
    return QString();
}

v7MainTabView::Slide v7MainTabView::slideFor(const QString& entered, int left)
{
    const auto among = [left](std::initializer_list<int> panes) {
        return std::find(panes.begin(), panes.end(), left) != panes.end();
    };
    if (entered == QStringLiteral("1"))
        return Slide::FromLeft;
    if (entered == QStringLiteral("2"))
        return among({ 3, 4, 5, 6, 8, 9 }) ? Slide::FromLeft : Slide::FromRight;
    if (entered == QStringLiteral("3"))
        return among({ 4, 5, 6, 8, 9 }) ? Slide::FromLeft : Slide::FromRight;
    if (entered == QStringLiteral("4"))
        return among({ 6, 8, 9, 10 }) ? Slide::FromLeft : Slide::FromRight;
    return Slide::FromRight;
}

void v7MainTabView::select(const QString& identifier)
{
    QWidget* entered = m_panes.value(identifier);
    const QString left = tabInView();
    if (!entered || left == identifier)
        return;
    if (m_host && identifier == QStringLiteral("1"))
        m_host->clearSitesTableView();
    if (m_host && identifier == QStringLiteral("4"))
        m_host->refreshTasks();
    leaveAndEnterSteps(left, identifier);
    setCurrentWidget(entered);
    if (m_host && identifier == QStringLiteral("1"))
        m_host->reloadSitesData();
    m_lastSlide = slideFor(identifier, left.toInt());
    slideIn(entered, m_lastSlide);
    if (m_host)
        m_host->refreshPath();
    Q_EMIT paneShown(identifier);
}

void v7MainTabView::leaveAndEnterSteps(const QString& left, const QString& entered)
{
    if (left == QStringLiteral("5")) {
        // Leaving the scanning pane while a scan runs pauses it, as a click on Pause would.
        if (m_goTitle == QStringLiteral("Pause") && m_host)
            m_host->goPressed();
        setLimitCrawl(QString());
    }
    if (entered == QStringLiteral("1") && m_host)
        m_host->userDidSwitchBackToSettings();
    if (entered == QStringLiteral("5") && m_liveview)
        toggleLiveview();
    if (left == QStringLiteral("3") && m_host)
        m_host->settingsPaneLeft();
    if (left == QStringLiteral("1") && m_host)
        m_host->sitesPaneLeft();
}

void v7MainTabView::slideIn(QWidget* pane, Slide slide)
{
    if (!m_animated || slide == Slide::None || !isVisible())
        return;
    auto* animation = new QPropertyAnimation(pane, "pos", pane);
    animation->setDuration(150);
    animation->setStartValue(QPoint(slide == Slide::FromLeft ? -width() : width(), 0));
    animation->setEndValue(QPoint(0, 0));
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void v7MainTabView::showSites() { select(QStringLiteral("1")); }
void v7MainTabView::showSummary() { select(QStringLiteral("2")); }
void v7MainTabView::showSettings() { select(QStringLiteral("3")); }

void v7MainTabView::showResultsChoice()
{
    if (Log::enabled(3))
        Log::line(3, QStringLiteral("showing results choice"));
    select(QStringLiteral("4"));
}

void v7MainTabView::showScanning() { select(QStringLiteral("5")); }
void v7MainTabView::showResultsLinks() { select(QStringLiteral("6")); }
void v7MainTabView::showResultsSitemap() { select(QStringLiteral("8")); }
void v7MainTabView::showResultsSEO() { select(QStringLiteral("9")); }
void v7MainTabView::showResultsSpelling() { select(QStringLiteral("10")); }
void v7MainTabView::showResultsOrphans() { select(QStringLiteral("15")); }
void v7MainTabView::showResultsRogue() { select(QStringLiteral("16")); }
void v7MainTabView::crawlHasFinished() { showResultsChoice(); }
void v7MainTabView::dataDidLoad() { showResultsChoice(); }

bool v7MainTabView::userWantsToOpenOrCreateASite()
{
    // From any pane, the scanning pane included: the site actions refuse, saying why, while a scan
    // runs, so a paused scan on this pane never makes "New Site" silently do nothing.
    showSites();
    return true;
}

void v7MainTabView::toggleLiveview()
{
    if (m_liveview) {
        m_liveviewButton->setText(localised(QStringLiteral("Live view")));
        m_liveview = false;
        m_liveviewContainer->hide();
        return;
    }
    if (!m_liveviewWarned) {
        // Set before asking: the warning shows once per window, whatever the answer.
        m_liveviewWarned = true;
        const bool goOn = !m_host
            || m_host->confirmLiveView(localised(QStringLiteral("Live view")),
                localised(QStringLiteral("Switching live view on will slow the scan and use additional resources. For "
                                         "larger sites, it's not recommended.")));
        if (!goOn)
            return;
    }
    m_liveviewButton->setText(localised(QStringLiteral("Live view off")));
    m_liveview = true;
    m_liveviewContainer->show();
}

void v7MainTabView::clearInfo()
{
    m_linksChecked->clear();
    m_pagesChecked->clear();
    m_operation->setText(localised(QStringLiteral("Scanning site...")));
    updateScanningProgress(10, 0, 0);
}

void v7MainTabView::setLimitCrawl(const QString& directory)
{
    if (directory.isEmpty()) {
        m_status->clear();
        return;
    }
    m_status->setText(QStringLiteral("%1 %2").arg(localised(QStringLiteral("Limiting scan to directory:")), directory));
}

void v7MainTabView::setSinglePageMode(bool on)
{
    if (on)
        m_status->setText(localised(QStringLiteral("Scanning a single page")));
}

void v7MainTabView::updateInfoOperation(const QString& text) { m_operation->setText(text); }
void v7MainTabView::updateInfoLinksChecked(const QString& text) { m_linksChecked->setText(text); }
void v7MainTabView::updateInfoPagesChecked(const QString& text) { m_pagesChecked->setText(text); }

void v7MainTabView::updateScanningProgress(std::int64_t maximum, std::int64_t value, std::int64_t)
{
    // QProgressBar counts in int; a scan's collection stays far below that.
    m_progress->setMaximum(int(std::clamp<std::int64_t>(maximum, 0, INT32_MAX)));
    m_progress->setValue(int(std::clamp<std::int64_t>(value, 0, maximum)));
}

void v7MainTabView::setGoTitle(const QString& englishTitle)
{
    m_goTitle = englishTitle;
    m_goButton->setText(localised(englishTitle));
}

#include "moc_v7MainTabView.cpp"
