/*
 * Decides when a scan is over, gives up requests that stay silent too long and runs the closing
 * steps. Each send files a deadline under a new serial number, and one timer follows the nearest
 * deadline. When it fires, records whose watch is still live are marked as timed out, their slots
 * are freed and the host is asked for the next URL, which can lead back to the end test. That test
 * looks at the queues, then the held slots, then every record, and only then starts the finishing.
 * The watches, the heap and the finishing flag are shared by these steps, so the order in which
 * they change matters.
 */
#include "crawl/ScanFinisher.h"

#include "crawl/ScanFinishHost.h"
#include "crawl/ScanState.h"
#include "model/KstvUrl.h"
#include "platform/Localiser.h"
#include "platform/Log.h"
#include "sites/ScanSettings.h"

#include <QTimer>

#include <algorithm>
#include <chrono>

namespace {

// The largest collection that still gets the warning about few results: 4 records get it, 5 do
// not.
constexpr std::int64_t fewResults = 4;

} // namespace

ScanFinisher::ScanFinisher(ScanFinishHost& host)
    : m_host(host)
{
}

ScanFinisher::~ScanFinisher() = default;

// With untranslated words, 118 done of 120 with 3 bad reads "118 of 120 links checked, 3 bad".
QString ScanFinisher::statusStamp(std::uint64_t done, std::int64_t size, std::int32_t bad)
{
    const QString table = QStringLiteral("Kestrovan");
    return QStringLiteral("%1 %2 %3 %4, %5 %6")
        .arg(qulonglong(done))
        .arg(localised(QStringLiteral("of"), table))
        .arg(qlonglong(size))
        .arg(localised(QStringLiteral("links checked"), table))
        .arg(bad)
        .arg(localised(QStringLiteral("bad"), table));
}

// Of 200 records, 10 bad and 30 dubious give 5, 15 and 80. An empty collection gives 0, 0 and 100,
// without a division by zero.
QList<float> ScanFinisher::pieChartShares(std::int32_t bad, std::int64_t dubious, std::int64_t size)
{
    const float badShare = size > 0 ? float(bad) / float(size) * 100.0f : 0.0f;
    const float dubiousShare = size > 0 ? float(dubious) / float(size) * 100.0f : 0.0f;
    return { badShare, dubiousShare, 100.0f - badShare - dubiousShare };
}

namespace {

// The steady clock does not jump when the system time is changed, so deadlines neither pass early
// nor hang.
std::int64_t monotonicMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

void ScanFinisher::requestSent(KstvUrl* record)
{
    if (!record)
        return;
    // A time-out of 30 seconds gives a wait of 60001 ms. A negative one counts as 0, and the cap
    // keeps the wait within the int the timer takes.
    const double seconds = std::max(0.0, m_host.timeoutSeconds()) * 2.0;
    // Past twice the time-out, plus a moment so a request exactly at the limit is not cut.
    const std::int64_t wait = std::int64_t(std::min(seconds * 1000.0 + 1.0, 2.0e9));
    // A repeated send of the same record overwrites its serial, so the older deadline no longer
    // matches and has no effect when it is reached.
    const std::uint64_t serial = ++m_nextSerial;
    m_watches[record] = serial;
    // Ended watches leave their deadlines behind: keep them from outnumbering the live ones.
    if (m_deadlines.size() > 2 * m_watches.size() + 1024) {
        // With 10 watches this starts at 1045 deadlines. A priority queue gives access only to its
        // top, so it is drained and rebuilt from the entries whose serial is still live. The new
        // deadline is pushed afterwards and cannot be lost here.
        std::vector<Deadline> live;
        live.reserve(m_watches.size());
        while (!m_deadlines.empty()) {
            const Deadline deadline = m_deadlines.top();
            m_deadlines.pop();
            const auto it = m_watches.find(deadline.record);
            if (it != m_watches.end() && it->second == deadline.serial)
                live.push_back(deadline);
        }
        m_deadlines = decltype(m_deadlines)(std::greater<Deadline>(), std::move(live));
    }
    m_deadlines.push({ monotonicMs() + wait, record, serial });
    armTimer();
}

void ScanFinisher::requestEnded(KstvUrl* record) { m_watches.erase(record); }

void ScanFinisher::reset()
{
    m_watches.clear();
    m_deadlines = {};
    if (m_timer)
        m_timer->stop();
    m_timerAtMs = 0;
    m_finishing = false;
}

void ScanFinisher::armTimer()
{
    if (m_deadlines.empty()) {
        if (m_timer)
            m_timer->stop();
        m_timerAtMs = 0;
        return;
    }
    // If the timer then fires for a watch that has ended, deadlinesPassed() finds nothing to give
    // up and sets it for the next deadline.
    const std::int64_t at = m_deadlines.top().atMs;
    // Deadlines mostly come in the order of their sends: the timer already set stays.
    if (m_timerAtMs != 0 && m_timerAtMs <= at)
        return;
    if (!m_timer) {
        m_timer = std::make_unique<QTimer>();
        m_timer->setSingleShot(true);
        // Qt's coarse timers may be off by 5 percent, which is 3 seconds on a wait of 60.
        m_timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(m_timer.get(), &QTimer::timeout, [this] { deadlinesPassed(); });
    }
    m_timerAtMs = at;
    // A deadline already behind becomes an interval of 0 and fires on the next turn of the event
    // loop.
    m_timer->start(int(std::clamp<std::int64_t>(at - monotonicMs(), 0, 2000000000)));
}

void ScanFinisher::deadlinesPassed()
{
    // The single shot is spent. Left at the old value, which is not later than the next deadline,
    // armTimer() would return without starting the timer.
    m_timerAtMs = 0;
    const std::int64_t now = monotonicMs();
    std::vector<Deadline> passed;
    // Passed deadlines leave the heap before any is handled, because timedOut() can lead to new
    // sends that push into it or to a reset() that empties it.
    while (!m_deadlines.empty() && m_deadlines.top().atMs <= now) {
        passed.push_back(m_deadlines.top());
        m_deadlines.pop();
    }
    for (const Deadline& deadline : passed) {
        // Giving one request up may end, restart or drop the others' watches.
        const auto it = m_watches.find(deadline.record);
        if (it != m_watches.end() && it->second == deadline.serial)
            timedOut(deadline.record);
    }
    armTimer();
}

void ScanFinisher::timedOut(KstvUrl* record)
{
    requestEnded(record);
    ScanState& state = m_host.scanState();
    const ScanRunState run = m_host.runState();
    // The watch is dropped in any case, but a record that already has a status, or a scan that is
    // finished or stopped, is left as it is.
    if (scanHasFinished(run) || scanIsStopped(run) || !record->status().isEmpty())
        return;
    Log::line(1, QStringLiteral("%1 gave no answer within twice the time-out").arg(record->getActualLinkUrl()));
    m_host.cancelRequest(record);
    record->setStatus(UrlStatus::of(UrlStatus::Kind::TimedOut));
    state.numberOfThreadsDetached = std::max(0, state.numberOfThreadsDetached - 1);
    m_host.incNumberDone(record);
    // Comes last: the status is set, the slot free and the record counted by then, so the host can
    // fill the slot or find the scan complete.
    m_host.getNextUrlToCrawl();
}

bool ScanFinisher::everyRecordAnswered()
{
    ScanState& state = m_host.scanState();
    const std::int64_t size = m_host.collectionSize();
    const double limit = m_host.timeoutSeconds() * 2.0;
    std::int64_t answered = 0;
    const ModelSettings model = m_host.settings().modelSettings();
    for (std::int64_t index = 0; index < size; ++index) {
        KstvUrl* record = m_host.urlAt(index);
        if (record->hasShownStatus(model)) {
            ++answered;
            continue;
        }
        // A record given up on here is not added to the answered ones, so this walk ends in no and
        // a later one can count it.
        if (record->getTimeSinceSent() > limit) {
            // An unwatched request that never answered: give up on it and free its slot.
            requestEnded(record);
            m_host.cancelRequest(record);
            record->setStatus(UrlStatus::of(UrlStatus::Kind::TimedOut));
            state.numberOfThreadsDetached = std::max(0, state.numberOfThreadsDetached - 1);
        }
    }
    const std::uint64_t done = std::uint64_t(std::max<std::int64_t>(0, std::min(answered, size)));
    // The running count is corrected to what the walk found.
    if (done != m_host.numberDone())
        m_host.setNumberDone(done);
    Log::line(1,
        QStringLiteral("IsFinished: collection: %1, numberDone is %2, number of threads is %3")
            .arg(size)
            .arg(qulonglong(done))
            .arg(state.numberOfThreadsDetached));
    // An empty collection passes as 0 of 0.
    return answered >= size;
}

bool ScanFinisher::isFinished()
{
    ScanState& state = m_host.scanState();
    // The flag answers calls that come back in from the host while the finishing is still running.
    if (scanHasFinished(m_host.runState()) || m_finishing)
        return true;
    if (m_host.queuedRecords() > 0)
        return false;
    Log::line(2, QStringLiteral("IsFinished: count is %1").arg(m_host.collectionSize()));
    // A held slot is a request in flight, a delayed send or a delayed retry: each will end in a
    // call that asks again, and until then a record can still change.
    if (state.numberOfThreadsDetached > 0 || !everyRecordAnswered()) {
        if (Log::enabled(2))
            Log::line(2,
                QStringLiteral("Continuing - numberOfThreadsDetached is %1, numberdone %2 and count %3")
                    .arg(state.numberOfThreadsDetached)
                    .arg(qulonglong(m_host.numberDone()))
                    .arg(m_host.collectionSize()));
        m_host.crawlWillContinue();
        return false;
    }
    finish();
    return true;
}

void ScanFinisher::finish()
{
    m_finishing = true;
    ScanState& state = m_host.scanState();
    const ScanSettings& settings = m_host.settings();
    reset();
    // reset() has just cleared the flag. It must be up again before the host is called, or a
    // nested isFinished() could start the finishing a second time.
    m_finishing = true;

    m_host.crawlDidStop();
    if (m_host.archiveOn())
        m_host.saveArchive();

    Log::line(2, QStringLiteral("isFinished doing the finishing stuff "));
    // Counted once and used for both the chart and the status stamp, so the two agree.
    const std::int32_t bad = m_host.countBadCollection();
    if (settings.animateDockIcon)
        m_host.restoreDockIcon();
    m_host.populateDataSources();
    m_host.reloadAllData();

    Log::line(1, QStringLiteral("autosave"));
    if (settings.autosave) {
        // A failed save is only logged; the remaining steps still run.
        const Result<void> saved = m_host.autosaveData();
        if (!saved.ok())
            Log::line(0, QStringLiteral("*** autosave failed. carrying on"));
    }
    Log::line(1, QStringLiteral("autosave finished"));

    // An unattended scan has nobody to answer an alert, which would hold its end-of-scan actions,
    // nor to read the help offer, which would be spent on nobody.
    const bool insecure = state.scanningHttpsSite && !state.insecureList.isEmpty();
    if (state.actionWhenFinished == FinishAction::EndOfScanActions) {
        if (insecure)
            Log::line(0, QStringLiteral("http links found on an https site: %1 pages").arg(state.insecureList.size()));
    } else if (insecure) {
        // The help offer is left out when this alert is shown, so at most one of the two appears.
        m_host.alertToRogueHttp();
    } else if (!settings.needNoHelp) {
        m_host.offerHelpLater();
    }

    Log::line(1, QStringLiteral("taking action, action is %1").arg(finishActionCode(state.actionWhenFinished)));
    m_host.takeAction(state.actionWhenFinished);
    m_host.updateCountFields();

    const std::int64_t size = m_host.collectionSize();
    m_host.setLinksPieChart(pieChartShares(bad, m_host.dubiousCollectionCount(), size));
    if (size > fewResults) {
        m_host.updateDiagnosticIfVisible();
    } else {
        // A missing first record is treated like a bad one and gets the text about the starting
        // URL.
        const KstvUrl* first = m_host.urlAt(0);
        const QString reason = first && first->isGoodLink()
            ? QStringLiteral("We have unexpectedly few results.")
            : QStringLiteral("The starting URL didn't return a good status.");
        m_host.warnAboutFewResults(QStringLiteral("%1 %2").arg(
            reason, QStringLiteral("Would you like to see a detailed diagnosis of the initial request?")));
        m_host.showNoResultsWarning();
    }
    m_host.setStatusAndDateStampForCurrentSite(statusStamp(m_host.numberDone(), size, bad));
    m_finishing = false;
}
