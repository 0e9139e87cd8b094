#include "platform/MainWakeUp.h"

#include <QSocketNotifier>

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

MainWakeUp::MainWakeUp(std::function<void()> woken)
    : m_woken(std::move(woken))
{
    m_descriptor = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_descriptor < 0) {
        // Without it no result would ever reach the main thread: better a clear stop than a
        // scan that waits for ever.
        std::perror("eventfd");
        std::abort();
    }
    m_notifier = std::make_unique<QSocketNotifier>(m_descriptor, QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] { taken(); });
}

MainWakeUp::~MainWakeUp()
{
    m_notifier.reset();
    ::close(m_descriptor);
}

void MainWakeUp::wake()
{
    const std::uint64_t one = 1;
    // The counter only saturates after 2^64 - 2 wake-ups not taken; EINTR cannot happen on a
    // descriptor that never blocks.
    while (::write(m_descriptor, &one, sizeof one) < 0 && errno == EINTR) { }
}

void MainWakeUp::taken()
{
    // Emptied first: a wake-up given while `woken` runs makes the loop call it again.
    std::uint64_t count = 0;
    while (::read(m_descriptor, &count, sizeof count) < 0 && errno == EINTR) { }
    // A copy runs: the callback may destroy this object, and with it the stored callback and
    // whatever it captured.
    const std::function<void()> woken = m_woken;
    woken();
}
