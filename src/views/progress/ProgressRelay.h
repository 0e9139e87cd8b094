#pragma once

#include "lists/DidovevProgressIndicator.h"

#include <QObject>
#include <QString>

/// Carries progress calls made on any thread to a progress window on the main thread.
///
/// Every call becomes a signal delivered as a queued call on the thread of `guard`, so the window
/// is touched only there and only from the event loop, in the order the calls were made. Calls
/// still queued when `guard` is destroyed are dropped.
class ProgressRelay final : public QObject, public DidovevProgressIndicator {
    Q_OBJECT
public:
    /// `target` must live as long as `guard` (typically they are the same object).
    ProgressRelay(DidovevProgressIndicator& target, QObject* guard);

    void setMaxValue(double maxValue) override { Q_EMIT maxValueChanged(maxValue); }
    void setValue(double value) override { Q_EMIT valueChanged(value); }
    void setLabelText(const QString& text) override { Q_EMIT labelTextChanged(text); }
    void show() override { Q_EMIT shown(); }
    void hide() override { Q_EMIT hidden(); }

Q_SIGNALS:
    void maxValueChanged(double maxValue);
    void valueChanged(double value);
    void labelTextChanged(const QString& text);
    void shown();
    void hidden();
};
