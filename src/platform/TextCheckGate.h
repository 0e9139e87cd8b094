#pragma once

#include <condition_variable>
#include <mutex>

/// Lets whoever started long text checks on other threads hold them or end them. A check asks
/// `pass()` between sentences: it waits there while the gate is held and gives up once the gate
/// is closed. The work of one sentence is bounded by the checker itself, so a hold or a close
/// reaches every check within that bound.
class TextCheckGate final {
public:
    TextCheckGate() = default;
    TextCheckGate(const TextCheckGate&) = delete;
    TextCheckGate& operator=(const TextCheckGate&) = delete;

    /// Checks wait at their next sentence until the gate opens or closes.
    void hold();
    /// Held checks go on. A closed gate stays closed.
    void open();
    /// Checks end at their next sentence, and every later one at once; for good.
    void close();

    /// Called by a check between sentences: waits while the gate is held; NO once it is closed.
    bool pass() const;
    bool isClosed() const;
    /// Checks waiting in `pass()` at this moment.
    int waitingChecks() const;

private:
    enum class State {
        /// Checks run.
        Open,
        /// Checks wait for `open` or `close`.
        Held,
        /// Checks give up; nothing opens the gate again.
        Closed,
    };
    void setState(State state);

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    State m_state = State::Open;
    mutable int m_waiting = 0;
};
