#include "platform/CurlSocketPoller.h"

#include <curl/curl.h>

#include <sys/epoll.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <unordered_map>

namespace {

// Ready sockets read per pass; more stay ready and come on the next pass.
constexpr int readyBatch = 64;

}

struct CurlSocketPoller::Private {
    Activity activity;
    BatchEnd batchEnd;
    int epoll = -1;
    std::unique_ptr<QSocketNotifier> notifier;
    // The events asked for each watched socket (CURL_CSELECT_IN / _OUT bits).
    std::unordered_map<int, int> events;
    // The events of the pass being read; forget() blanks those of a socket let go of.
    std::array<epoll_event, readyBatch> ready {};
    int readyCount = 0;
};

CurlSocketPoller::CurlSocketPoller(Activity activity, BatchEnd batchEnd)
    : d(std::make_unique<Private>())
{
    d->activity = std::move(activity);
    d->batchEnd = std::move(batchEnd);
    d->epoll = ::epoll_create1(EPOLL_CLOEXEC);
    if (d->epoll < 0)
        return;
    d->notifier = std::make_unique<QSocketNotifier>(d->epoll, QSocketNotifier::Read);
    QObject::connect(d->notifier.get(), &QSocketNotifier::activated, d->notifier.get(), [this] { readReadySockets(); });
}

CurlSocketPoller::~CurlSocketPoller()
{
    d->notifier.reset();
    if (d->epoll >= 0)
        ::close(d->epoll);
}

bool CurlSocketPoller::watch(int socket, bool read, bool write)
{
    if (d->epoll < 0)
        return false;
    epoll_event change {};
    change.events = (read ? EPOLLIN : 0u) | (write ? EPOLLOUT : 0u);
    change.data.fd = socket;
    const int wanted = (read ? CURL_CSELECT_IN : 0) | (write ? CURL_CSELECT_OUT : 0);
    const auto known = d->events.find(socket);
    if (known != d->events.end()) {
        // The descriptor may have been closed and reused without a word: the set forgot it.
        if (::epoll_ctl(d->epoll, EPOLL_CTL_MOD, socket, &change) != 0
            && (errno != ENOENT || ::epoll_ctl(d->epoll, EPOLL_CTL_ADD, socket, &change) != 0))
            return false;
        known->second = wanted;
        return true;
    }
    if (::epoll_ctl(d->epoll, EPOLL_CTL_ADD, socket, &change) != 0
        && (errno != EEXIST || ::epoll_ctl(d->epoll, EPOLL_CTL_MOD, socket, &change) != 0))
        return false;
    d->events.emplace(socket, wanted);
    return true;
}

void CurlSocketPoller::forget(int socket)
{
    if (d->events.erase(socket) == 0)
        return;
    // Removed before libcurl closes the descriptor; a descriptor already closed left the set
    // by itself, so an error here says nothing worth reporting.
    ::epoll_ctl(d->epoll, EPOLL_CTL_DEL, socket, nullptr);
    // A later event of this pass read for this descriptor belongs to the socket let go of; the
    // same number may already stand for a new socket, which must not see it.
    for (int i = 0; i < d->readyCount; ++i) {
        if (d->ready[i].data.fd == socket)
            d->ready[i].data.fd = -1;
    }
}

int CurlSocketPoller::eventsOf(int socket) const
{
    const auto known = d->events.find(socket);
    return known == d->events.end() ? -1 : known->second;
}

int CurlSocketPoller::socketCount() const
{
    return static_cast<int>(d->events.size());
}

void CurlSocketPoller::readReadySockets()
{
    // A nested pass (an activity running an event loop) would reuse the buffer of this one.
    if (d->readyCount > 0)
        return;
    const int count = ::epoll_wait(d->epoll, d->ready.data(), readyBatch, 0);
    if (count <= 0)
        return;
    d->readyCount = count;
    for (int i = 0; i < d->readyCount; ++i) {
        const epoll_event event = d->ready[i];
        if (event.data.fd < 0)
            continue;
        int flags = 0;
        if (event.events & (EPOLLIN | EPOLLHUP | EPOLLRDHUP))
            flags |= CURL_CSELECT_IN;
        if (event.events & EPOLLOUT)
            flags |= CURL_CSELECT_OUT;
        if (event.events & EPOLLERR)
            flags |= CURL_CSELECT_ERR;
        d->activity(event.data.fd, flags);
    }
    d->readyCount = 0;
    if (d->batchEnd)
        d->batchEnd();
}
