/*
 * Keeps one state under a mutex and wakes the checks blocked in `pass()` whenever it changes.
 */
#include "platform/TextCheckGate.h"

void TextCheckGate::hold() { setState(State::Held); }

void TextCheckGate::open() { setState(State::Open); }

void TextCheckGate::close() { setState(State::Closed); }

void TextCheckGate::setState(State state)
{
    {
        const std::lock_guard lock(m_mutex);
        // Refusing to leave `Closed` here makes closing final for all three setters.
        if (m_state == State::Closed || m_state == state)
            return;
        m_state = state;
    }
    m_changed.notify_all();
}

bool TextCheckGate::pass() const
{
    std::unique_lock lock(m_mutex);
    if (m_state == State::Held) {
        ++m_waiting;
        // Waiting releases the mutex, so the state can change; waking may mean open or closed,
        // hence the test below.
        m_changed.wait(lock, [this] { return m_state != State::Held; });
        --m_waiting;
    }
    return m_state == State::Open;
}

bool TextCheckGate::isClosed() const
{
    const std::lock_guard lock(m_mutex);
    return m_state == State::Closed;
}

int TextCheckGate::waitingChecks() const
{
    const std::lock_guard lock(m_mutex);
    return m_waiting;
}
