#include "platform/CurlSocketWatch.h"

#include <curl/curl.h>

CurlSocketWatch::CurlSocketWatch(int socket, Activity activity)
    : m_socket(socket)
    , m_read(std::make_unique<QSocketNotifier>(socket, QSocketNotifier::Read))
    , m_write(std::make_unique<QSocketNotifier>(socket, QSocketNotifier::Write))
{
    m_read->setEnabled(false);
    m_write->setEnabled(false);
    // The activity may destroy or rebind this watch (libcurl answers CURL_POLL_REMOVE from
    // inside the action it runs), so the slots capture nothing of the watch itself and take the
    // descriptor from the signal.
    QObject::connect(m_read.get(), &QSocketNotifier::activated, m_read.get(),
        [activity](QSocketDescriptor descriptor) { activity(static_cast<int>(qintptr(descriptor)), CURL_CSELECT_IN); });
    QObject::connect(m_write.get(), &QSocketNotifier::activated, m_write.get(),
        [activity](QSocketDescriptor descriptor) { activity(static_cast<int>(qintptr(descriptor)), CURL_CSELECT_OUT); });
}

void CurlSocketWatch::rebind(int socket)
{
    m_read->setEnabled(false);
    m_write->setEnabled(false);
    m_socket = socket;
    m_read->setSocket(socket);
    m_write->setSocket(socket);
}

CurlSocketWatch::~CurlSocketWatch()
{
    m_read->setEnabled(false);
    m_write->setEnabled(false);
}

void CurlSocketWatch::setEvents(bool read, bool write)
{
    if (m_read->isEnabled() != read)
        m_read->setEnabled(read);
    if (m_write->isEnabled() != write)
        m_write->setEnabled(write);
}
