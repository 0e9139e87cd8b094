#pragma once

#include <QObject>

#include <functional>

/// Calls performed on the main thread (the thread of the QCoreApplication).
///
/// Order guarantees callers rely on:
/// - `performWaiting` from the main thread runs the call at once, inside the caller;
///   from another thread it blocks that thread until the main thread has run the call.
/// - `performLater` never runs inside the caller: the call runs on a later pass of the main
///   event loop, and such calls run in the order they were made (FIFO), whatever thread made them.
/// - `performAfterDelay` runs the call on the main thread once the delay has passed.
///
/// A `context` object, when given, cancels the call if it is destroyed before the call runs.
class MainQueue {
public:
    using Call = std::function<void()>;

    /// Whether the calling thread is the main thread.
    static bool isMainThread();

    /// Runs the call on the main thread and returns only once it has run.
    /// Without a QCoreApplication the call runs at once on the calling thread.
    static void performWaiting(const Call& call);

    /// Queues the call for a later pass of the main event loop (FIFO among such calls).
    static void performLater(Call call, QObject* context = nullptr);

    /// `performLater` for the main thread's own frequent calls (one per finished request): when
    /// the newest call waiting is also one of these, with the same context, and has not started,
    /// `call` runs as part of it, straight after it. Every call keeps its place in the FIFO; the
    /// loop is handed one event for the run of them instead of one each, a system call less per
    /// call. The calls of one run go out within one event: a nested event loop started by one of
    /// them does not run those behind it, and events posted other ways between them (not through
    /// this queue) run after the whole run. From another thread: `performLater`.
    static void performLaterJoined(Call call, QObject* context);

    /// Runs the call on the main thread after `seconds` (0 or less: like `performLater`).
    static void performAfterDelay(double seconds, Call call, QObject* context = nullptr);

    /// Waiting or not, as a caller decides at run time.
    enum class Wait { No, Yes };
    static void perform(Call call, Wait wait, QObject* context = nullptr);
};
