#include "views/progress/ProgressRelay.h"

ProgressRelay::ProgressRelay(DidovevProgressIndicator& target, QObject* guard)
{
    DidovevProgressIndicator* to = &target;
    // Queued even when the caller is on the main thread: a worker's calls and the main thread's
    // own then keep one order, and no caller ever runs window code inside its own work.
    connect(
        this, &ProgressRelay::maxValueChanged, guard, [to](double v) { to->setMaxValue(v); }, Qt::QueuedConnection);
    connect(
        this, &ProgressRelay::valueChanged, guard, [to](double v) { to->setValue(v); }, Qt::QueuedConnection);
    connect(
        this, &ProgressRelay::labelTextChanged, guard, [to](const QString& t) { to->setLabelText(t); },
        Qt::QueuedConnection);
    connect(
        this, &ProgressRelay::shown, guard, [to] { to->show(); }, Qt::QueuedConnection);
    connect(
        this, &ProgressRelay::hidden, guard, [to] { to->hide(); }, Qt::QueuedConnection);
}

#include "moc_ProgressRelay.cpp"
