#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <queue>
#include <unordered_map>
#include <vector>

class KstvUrl;
class QTimer;
class ScanFinishHost;

/// The end-of-scan test and the finishing of a scan.
///
/// The test is cheap enough to be asked after every scheduler pass that sent nothing: while the
/// done count is below the collection size, a record waits in a queue, or a request slot is still
/// held (a request in flight, a delayed send, a delayed retry after a 429 or a "Refresh" header),
/// it answers NO at once. Only when those counts say the scan is complete does it walk the
/// collection once to confirm that every record has a status. Requests silent for more than twice
/// the time-out are given up by one timer set to the nearest watch's deadline rather than by
/// walking the collection (or by a timer object per request, which a scan of thousands of
/// requests a second would make and destroy for every one).
/// The finishing runs exactly once per scan. Main thread only.
class ScanFinisher final {
public:
    explicit ScanFinisher(ScanFinishHost& host);
    ~ScanFinisher();
    ScanFinisher(const ScanFinisher&) = delete;
    ScanFinisher& operator=(const ScanFinisher&) = delete;

    /// YES when the scan is (or already was) finished.
    bool isFinished();

    /// A request of `record` went out: its time-out watch starts (again).
    void requestSent(KstvUrl* record);
    /// The request of `record` ended in any way: its watch stops.
    void requestEnded(KstvUrl* record);
    /// Drops every watch (a pause, a new scan).
    void reset();
    int watchedRequests() const { return int(m_watches.size()); }

    /// "%i %@ %i %@, %i %@": done, "of", size, "links checked", bad, "bad".
    static QString statusStamp(std::uint64_t done, std::int64_t size, std::int32_t bad);
    /// Bad, dubious and other shares in percent of `size` (0 and 0 for an empty collection).
    static QList<float> pieChartShares(std::int32_t bad, std::int64_t dubious, std::int64_t size);

private:
    bool everyRecordAnswered();
    void timedOut(KstvUrl* record);
    void finish();

    /// Starts or moves the timer to the nearest deadline, if any.
    void armTimer();
    void deadlinesPassed();

    struct Deadline {
        std::int64_t atMs;
        KstvUrl* record;
        std::uint64_t serial;
        bool operator>(const Deadline& other) const { return atMs > other.atMs; }
    };

    ScanFinishHost& m_host;
    /// The live watch of each record, by the serial number of its deadline.
    std::unordered_map<KstvUrl*, std::uint64_t> m_watches;
    /// Nearest first; a deadline whose watch has ended or was started again stays until it is
    /// reached or the heap is compacted.
    std::priority_queue<Deadline, std::vector<Deadline>, std::greater<Deadline>> m_deadlines;
    std::unique_ptr<QTimer> m_timer;
    /// The deadline the timer is set for; 0 when it is not running.
    std::int64_t m_timerAtMs = 0;
    std::uint64_t m_nextSerial = 0;
    bool m_finishing = false;
};
