#pragma once

#include <functional>

/// A hand-over the main thread gathers during one pass of its event loop and gives once, when
/// the pass ends: just before the loop may wait for more events, or at the start of the next
/// pass when the loop is driven without waiting.
///
/// Waking another thread is a system call, and on a busy scan the parse workers were woken about
/// once per page. Work made ready in one pass rides on one wake-up, given before the main thread
/// could sleep, so nothing waits for a wake-up that never comes. Only for work off the scan's
/// critical path: the other thread starts later, by up to the rest of the pass. Main thread only.
class MainPassEnd {
public:
    /// `flush` runs on the main thread, once per `arm` (several arms in one pass run it once). It
    /// may destroy other owners, never its own.
    explicit MainPassEnd(std::function<void()> flush);
    ~MainPassEnd();
    MainPassEnd(const MainPassEnd&) = delete;
    MainPassEnd& operator=(const MainPassEnd&) = delete;

    /// Has `flush` run when the current pass ends. Without an event loop to end a pass (no
    /// application object, or not on its thread) it runs at once.
    void arm();
    /// Runs `flush` now when it is armed, for a caller that must not leave the hand-over to the
    /// end of the pass (it is about to wait for the other thread itself).
    void flushNow();
    bool armed() const { return m_armed; }

private:
    friend class MainPassEndList;
    std::function<void()> m_flush;
    bool m_armed = false;
};
