/*
 * Holds renders in a queue and feeds them to a small pool of renderers that are used again. A job
 * goes from `m_waiting` to `m_running` in `startWaiting`, and leaves through `finished` or
 * `cancel`, which both call `startWaiting` again to fill the freed place. A renderer sits either
 * in `m_running`, keyed with its job, or in `m_idle`. Signals of a renderer with no entry in
 * `m_running` are ignored, which is how a cancelled render stays silent.
 */
#include "platform/web/RenderQueue.h"

#include "platform/web/PageRenderer.h"
#include "platform/web/RenderProfile.h"

#include <algorithm>

RenderQueue::RenderQueue(int limit, QObject* parent)
    : RenderQueue(RenderProfile::shared(), limit, parent)
{
}

RenderQueue::RenderQueue(RenderProfile& profile, int limit, QObject* parent)
    : QObject(parent)
    , m_profile(profile)
    , m_limit(std::max(1, limit))
{
}

RenderQueue::~RenderQueue()
{
    for (auto it = m_running.keyBegin(); it != m_running.keyEnd(); ++it)
        (*it)->stop();
}

RenderQueue::Ticket RenderQueue::enqueue(const QUrl& url, const RenderOptions& options, Callbacks callbacks)
{
    Job job;
    // Counted up before use, so the first ticket is 1 and 0 stays free to mean no render.
    job.ticket = ++m_lastTicket;
    job.url = url;
    job.options = options;
    job.callbacks = std::move(callbacks);
    m_waiting.push_back(std::move(job));
    // Started on a later pass so that no callback ever runs inside `enqueue`.
    if (!m_startScheduled) {
        m_startScheduled = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_startScheduled = false;
                startWaiting();
            },
            Qt::QueuedConnection);
    }
    return m_lastTicket;
}

void RenderQueue::cancel(Ticket ticket)
{
    auto waiting
        = std::find_if(m_waiting.begin(), m_waiting.end(), [ticket](const Job& job) { return job.ticket == ticket; });
    if (waiting != m_waiting.end()) {
        m_waiting.erase(waiting);
        return;
    }
    for (auto it = m_running.begin(); it != m_running.end(); ++it) {
        if (it->ticket != ticket)
            continue;
        PageRenderer* renderer = it.key();
        // The entry goes before `stop`, so a signal raised while stopping finds no job and reaches
        // no callback.
        m_running.erase(it);
        renderer->stop();
        m_idle.append(renderer);
        startWaiting();
        return;
    }
}

void RenderQueue::setLimit(int limit)
{
    m_limit = std::max(1, limit);
    // Idle renderers alone are deleted here. Going from 4 to 2 with one running and three idle
    // deletes two and keeps one; with four running nothing is deleted, and `finished` sheds the
    // surplus.
    while (!m_idle.isEmpty() && rendererCount() > m_limit)
        delete m_idle.takeLast();
    startWaiting();
}

PageRenderer* RenderQueue::takeRenderer()
{
    if (!m_idle.isEmpty())
        return m_idle.takeFirst();
    auto* renderer = new PageRenderer(m_profile, this);
    connect(renderer, &PageRenderer::rendered, this,
        [this, renderer](const RenderResult& result) { finished(renderer, result); });
    connect(renderer, &PageRenderer::clientRedirect, this, [this, renderer](const QUrl& target) {
        auto running = m_running.constFind(renderer);
        if (running != m_running.constEnd() && running->callbacks.clientRedirect)
            running->callbacks.clientRedirect(target);
    });
    return renderer;
}

void RenderQueue::startWaiting()
{
    while (!m_waiting.empty() && m_running.size() < m_limit) {
        if (m_idle.isEmpty() && rendererCount() >= m_limit)
            return;
        Job job = std::move(m_waiting.front());
        m_waiting.pop_front();
        PageRenderer* renderer = takeRenderer();
        renderer->setOptions(job.options);
        const QUrl url = job.url;
        // Registered before `render`, since `finished` and the redirect handler look the job up by
        // renderer. The URL was copied out earlier because the job is moved from here.
        m_running.insert(renderer, std::move(job));
        renderer->render(url);
    }
}

void RenderQueue::finished(PageRenderer* renderer, const RenderResult& result)
{
    auto running = m_running.find(renderer);
    if (running == m_running.end())
        return;
    // Moved out because erasing the entry destroys the job. They run last, when the queue is
    // consistent again, so a callback may itself enqueue or cancel.
    Callbacks callbacks = std::move(running->callbacks);
    m_running.erase(running);
    // The finished renderer is no longer counted. With a limit of 3 and two others left it is
    // kept; had the limit dropped to 2, it is deleted, and later, because its own signal is still
    // being delivered.
    if (rendererCount() < m_limit)
        m_idle.append(renderer);
    else
        renderer->deleteLater();
    startWaiting();
    if (callbacks.rendered)
        callbacks.rendered(result);
}

#include "moc_RenderQueue.cpp"
