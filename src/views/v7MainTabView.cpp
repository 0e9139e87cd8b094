/*
 * Keeps one widget per MainPane in a stack and switches between them through select(), where the
 * show slots end up. A switch notes the pane in view, lets the host prepare, runs the leaving and
 * entering steps, changes the current widget, then starts the slide and emits paneShown. The host
 * may be null, in which case its steps are skipped. m_goAction ties the scan button to the
 * switching, because it decides whether leaving the scanning pane presses that button.
 */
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
QString placeholderTitle(MainPane pane)
{
    switch (pane) {
    case MainPane::Sites:
        return localised(QStringLiteral("Sites"));
    case MainPane::Summary:
        return localised(QStringLiteral("Summary"));
    case MainPane::Settings:
        return localised(QStringLiteral("Settings and options"));
    case MainPane::ResultsChoice:
        return localised(QStringLiteral("Results selection"));
    case MainPane::LinkResults:
        return localised(QStringLiteral("Links"));
    case MainPane::Sitemap:
        return localised(QStringLiteral("Sitemap"));
    case MainPane::Seo:
        return localised(QStringLiteral("SEO"));
    case MainPane::Spelling:
        return localised(QStringLiteral("Spelling and Grammar"));
    case MainPane::Orphans:
        return localised(QStringLiteral("Orphaned pages"));
    case MainPane::InsecureContent:
        return localised(QStringLiteral("Insecure / mixed content"));
    // The constructor builds the scanning pane separately, so this case ends in the empty title.
    // With no default label, a compiler that checks enum switches can point out a pane added
    // later.
    case MainPane::Scanning:
        break;
    }
    return {};
}

QWidget* makePlaceholder(MainPane pane)
{
    // Created without a parent; addWidget() in the constructor hands the label to the stack.
    auto* label = new QLabel(placeholderTitle(pane));
    label->setAlignment(Qt::AlignCenter);
    label->setEnabled(false);
    return label;
}

}

v7MainTabView::v7MainTabView(QWidget* parent)
    : QStackedWidget(parent)
{
    // The map and the stack are filled together, because select() and setPane() look a pane up in
    // the map and then act on it in the stack.
    for (const MainPane which : allMainPanes) {
        QWidget* pane = which == MainPane::Scanning ? makeScanningPane() : makePlaceholder(which);
        pane->setObjectName(QStringLiteral("pane") + mainPaneIdentifier(which));
        m_panes.insert(which, pane);
        addWidget(pane);
    }
    // Set directly and not through select(), so the first pane causes no host steps, no slide and
    // no paneShown.
    setCurrentWidget(m_panes.value(MainPane::Sites));
}

v7MainTabView::~v7MainTabView() = default;

// Creates the labels, bar and buttons that the update methods write to through member pointers, so
// it has to run before any of them.
QWidget* v7MainTabView::makeScanningPane()
{
    auto* pane = new QWidget;
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(24, 24, 24, 24);

    m_operation = new QLabel(pane);
    QFont bold = m_operation->font();
    bold.setBold(true);
    // A 10 point font becomes 12 point.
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
    m_goButton = new QPushButton(localised(goButtonTitle(m_goAction)), pane);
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

    // m_host is read at the click, so a host set after construction is the one that gets the call.
    connect(m_goButton, &QPushButton::clicked, this, [this] {
        if (m_host)
            m_host->goPressed();
    });
    connect(m_liveviewButton, &QPushButton::clicked, this, &v7MainTabView::toggleLiveview);
    // Needs the labels and the bar made above. It also writes the "Scanning site..." text, which
    // is cleared right after, as no scan has begun.
    clearInfo();
    m_operation->clear();
    return pane;
}

void v7MainTabView::setPane(MainPane which, QWidget* pane)
{
    QWidget* old = m_panes.value(which);
    // Only a pane already in the map can be replaced, and passing the widget that is already there
    // must not delete it.
    if (!old || !pane || old == pane)
        return;
    const int index = indexOf(old);
    // Asked before the removal, since taking out the current widget makes the stack choose another
    // one.
    const bool wasCurrent = currentWidget() == old;
    // Keeps the stack order: with the old pane at index 2, the new one takes 2 and the old one
    // moves to 3 until it is removed.
    insertWidget(index, pane);
    removeWidget(old);
    // removeWidget() takes the pane out of the stack without deleting it. Deletion waits for the
    // event loop, so code of the old pane that is still running can return first.
    old->deleteLater();
    m_panes.insert(which, pane);
    if (wasCurrent)
        setCurrentWidget(pane);
}

// Compares widgets instead of keeping a separate record, so the answer follows the stack even when
// the current widget was set without select(). Gives nothing when the current widget is not in the
// map.
std::optional<MainPane> v7MainTabView::tabInView() const
{
    QWidget* current = currentWidget();
    for (auto it = m_panes.cbegin(); it != m_panes.cend(); ++it) {
        if (it.value() == current)
            return it.key();
    }
    return std::nullopt;
}

v7MainTabView::Slide v7MainTabView::slideFor(MainPane entered, std::optional<MainPane> left)
{
    using P = MainPane;
    // False when no pane was showing, so that case takes the right-hand side of the choices below.
    // Entering Summary from Seo slides from the left, from Sites it slides from the right.
    const auto among = [left](std::initializer_list<MainPane> panes) {
        return left && std::find(panes.begin(), panes.end(), *left) != panes.end();
    };
    switch (entered) {
    case P::Sites:
        return Slide::FromLeft;
    case P::Summary:
        return among({ P::Settings, P::ResultsChoice, P::Scanning, P::LinkResults, P::Sitemap, P::Seo })
            ? Slide::FromLeft
            : Slide::FromRight;
    case P::Settings:
        return among({ P::ResultsChoice, P::Scanning, P::LinkResults, P::Sitemap, P::Seo }) ? Slide::FromLeft
                                                                                            : Slide::FromRight;
    case P::ResultsChoice:
        return among({ P::LinkResults, P::Sitemap, P::Seo, P::Spelling }) ? Slide::FromLeft : Slide::FromRight;
    default:
        return Slide::FromRight;
    }
}

void v7MainTabView::select(MainPane which)
{
    QWidget* entered = m_panes.value(which);
    // Must be read before setCurrentWidget(), after which it would name the entered pane.
    const std::optional<MainPane> left = tabInView();
    // Choosing the pane already in view does nothing at all: no host steps, no slide and no
    // signal.
    if (!entered || left == which)
        return;
    if (m_host && which == MainPane::Sites)
        m_host->clearSitesTableView();
    // Done before the switch, so the pane does not come into view with the former task list.
    if (m_host && which == MainPane::ResultsChoice)
        m_host->refreshTasks();
    // Runs while the old pane is still the current widget.
    leaveAndEnterSteps(left, which);
    setCurrentWidget(entered);
    if (m_host && which == MainPane::Sites)
        m_host->reloadSitesData();
    // Recorded even when slideIn() decides not to animate, so lastSlide() tells the chosen side
    // with animation off too.
    m_lastSlide = slideFor(which, left);
    slideIn(entered, m_lastSlide);
    if (m_host)
        m_host->refreshPath();
    Q_EMIT paneShown(which);
}

void v7MainTabView::leaveAndEnterSteps(std::optional<MainPane> left, MainPane entered)
{
    if (left == MainPane::Scanning) {
        // Leaving the scanning pane while a scan runs pauses it, as a click on Pause would.
        if (m_goAction == GoAction::Pause && m_host)
            m_host->goPressed();
        // Empties the status line, which also removes a single page notice, since both texts share
        // m_status.
        setLimitCrawl(QString());
    }
    if (entered == MainPane::Sites && m_host)
        m_host->userDidSwitchBackToSettings();
    // Toggling while it is on switches live view off without a question, so entering the scanning
    // pane leaves it off.
    if (entered == MainPane::Scanning && m_liveview)
        toggleLiveview();
    if (left == MainPane::Settings && m_host)
        m_host->settingsPaneLeft();
    if (left == MainPane::Sites && m_host)
        m_host->sitesPaneLeft();
}

void v7MainTabView::slideIn(QWidget* pane, Slide slide)
{
    // The pane is already current here, so skipping the animation just shows it in place.
    if (!m_animated || slide == Slide::None || !isVisible())
        return;
    // The pane is both target and parent, so the animation cannot outlive it; otherwise it deletes
    // itself when it stops. In a view 800 wide, x runs from -800 or 800 to 0.
    auto* animation = new QPropertyAnimation(pane, "pos", pane);
    animation->setDuration(150);
    animation->setStartValue(QPoint(slide == Slide::FromLeft ? -width() : width(), 0));
    animation->setEndValue(QPoint(0, 0));
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void v7MainTabView::showSites() { select(MainPane::Sites); }
void v7MainTabView::showSummary() { select(MainPane::Summary); }
void v7MainTabView::showSettings() { select(MainPane::Settings); }

void v7MainTabView::showResultsChoice()
{
    if (Log::enabled(3))
        Log::line(3, QStringLiteral("showing results choice"));
    select(MainPane::ResultsChoice);
}

void v7MainTabView::showScanning() { select(MainPane::Scanning); }
void v7MainTabView::showResultsLinks() { select(MainPane::LinkResults); }
void v7MainTabView::showResultsSitemap() { select(MainPane::Sitemap); }
void v7MainTabView::showResultsSEO() { select(MainPane::Seo); }
void v7MainTabView::showResultsSpelling() { select(MainPane::Spelling); }
void v7MainTabView::showResultsOrphans() { select(MainPane::Orphans); }
void v7MainTabView::showResultsRogue() { select(MainPane::InsecureContent); }
// Goes through select() like any other switch, so the pause step applies here too if the scanning
// pane is in view and the action is still Pause.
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
        // Without a host there is nobody to ask, which counts as a yes.
        const bool goOn = !m_host
            || m_host->confirmLiveView(localised(QStringLiteral("Live view")),
                localised(QStringLiteral("Switching live view on will slow the scan and use additional resources. For "
                                         "larger sites, it's not recommended.")));
        // After a refusal live view stays off, but the next press switches it on without asking,
        // as the warning is already marked as shown.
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
    // The maximum is 10 and not 0 because a QProgressBar with the range 0 to 0 shows a busy
    // indicator instead of an empty bar.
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
    // Passing false leaves the status line as it is; setLimitCrawl() with an empty directory
    // clears it.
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
    // Set after the maximum, because QProgressBar ignores a value outside its range: going from a
    // maximum of 10 to (200, 50), setting 50 first would have no effect. A value of 250 with a
    // maximum of 200 shows as 200.
    m_progress->setValue(int(std::clamp<std::int64_t>(value, 0, maximum)));
}

void v7MainTabView::setGoAction(GoAction action)
{
    // Stored as well as shown, because leaveAndEnterSteps() reads it: at Pause, leaving the
    // scanning pane presses the button.
    m_goAction = action;
    m_goButton->setText(localised(goButtonTitle(action)));
}

#include "moc_v7MainTabView.cpp"
