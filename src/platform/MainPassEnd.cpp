#include "platform/MainPassEnd.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <utility>
#include <vector>

/// The armed hand-overs of the main thread, run when its event dispatcher says a pass has ended.
class MainPassEndList {
public:
    static MainPassEndList& instance()
    {
        // Never freed: an owner may be destroyed after static destruction has begun.
        static MainPassEndList* const list = new MainPassEndList;
        return *list;
    }

    // Whether a pass end will be signalled on this thread; connects to the dispatcher once.
    bool watching()
    {
        const QCoreApplication* application = QCoreApplication::instance();
        if (!application || QThread::currentThread() != application->thread())
            return false;
        QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(application->thread());
        if (!dispatcher)
            return false;
        if (dispatcher != m_dispatcher) {
            // Both signals: the loop says "about to block" before it may sleep, and "awake" at
            // the start of a pass driven without waiting (processEvents from a test or a
            // progress loop), which never says the former.
            QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher, [this] { runArmed(); });
            QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, dispatcher, [this] { runArmed(); });
            QObject::connect(dispatcher, &QObject::destroyed, [this] { m_dispatcher = nullptr; });
            m_dispatcher = dispatcher;
        }
        return true;
    }

    void add(MainPassEnd* owner) { m_armed.push_back(owner); }
    void remove(MainPassEnd* owner) { std::erase(m_armed, owner); }

    void runArmed()
    {
        if (m_armed.empty())
            return;
        // A flush may arm again (its own or another owner): that one waits for the next pass.
        std::vector<MainPassEnd*> due = std::exchange(m_armed, {});
        // A flush that runs a nested event loop lets that loop run what was armed meanwhile.
        Running running { &due, m_runningChain };
        m_runningChain = &running;
        for (std::size_t i = 0; i < due.size(); ++i) {
            // Null: destroyed by an earlier flush.
            if (MainPassEnd* owner = due[i])
                owner->flushNow();
        }
        m_runningChain = running.outer;
        // Its room is kept for the next pass.
        due.clear();
        if (m_armed.empty())
            m_armed.swap(due);
    }

    // An owner going away is crossed out of every batch running, nested ones included.
    void forget(MainPassEnd* owner)
    {
        remove(owner);
        for (Running* running = m_runningChain; running; running = running->outer)
            std::replace(running->due->begin(), running->due->end(), owner, static_cast<MainPassEnd*>(nullptr));
    }

private:
    QAbstractEventDispatcher* m_dispatcher = nullptr;
    struct Running {
        std::vector<MainPassEnd*>* due;
        Running* outer;
    };
    std::vector<MainPassEnd*> m_armed;
    Running* m_runningChain = nullptr;
};

MainPassEnd::MainPassEnd(std::function<void()> flush)
    : m_flush(std::move(flush))
{
}

MainPassEnd::~MainPassEnd() { MainPassEndList::instance().forget(this); }

void MainPassEnd::arm()
{
    if (m_armed)
        return;
    MainPassEndList& list = MainPassEndList::instance();
    if (!list.watching()) {
        m_flush();
        return;
    }
    m_armed = true;
    list.add(this);
}

void MainPassEnd::flushNow()
{
    if (!m_armed)
        return;
    m_armed = false;
    MainPassEndList::instance().remove(this);
    m_flush();
}
