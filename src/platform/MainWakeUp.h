#pragma once

#include <functional>
#include <memory>

class QSocketNotifier;

/// A wake-up that any thread may give and the main thread's event loop takes.
///
/// It does not go through Qt's posted-event list: that list is guarded by Qt's own futex-based
/// lock, which the thread checker cannot see, so every event posted from another thread looks
/// to it like a race on the list itself. Here a wake-up is a write to an event descriptor that
/// the main loop watches; the checker sees a write and a read of one descriptor, and whatever
/// data the wake-up stands for is handed over by its owner under a lock of its own.
class MainWakeUp {
public:
    /// Made on the main thread; `woken` runs there, on a later pass of the event loop, after one
    /// or more calls of `wake`. It may destroy this object.
    explicit MainWakeUp(std::function<void()> woken);
    /// Main thread, once no other thread can call `wake` any more.
    ~MainWakeUp();
    MainWakeUp(const MainWakeUp&) = delete;
    MainWakeUp& operator=(const MainWakeUp&) = delete;

    /// Any thread. Wake-ups given before the main loop takes them run `woken` once.
    void wake();

private:
    void taken();

    int m_descriptor = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::function<void()> m_woken;
};
