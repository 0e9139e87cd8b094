#pragma once

#include "lists/DidovevProgressIndicator.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QLabel;
class QProgressBar;
class QWidget;

/// The small free-standing progress window of long exports: a one-line label above a bar.
///
/// The window is made the first time it is shown. A maximum and a label given before that are
/// remembered and applied when it is made; a value given before that is not (callers set the value
/// again once the window shows). A maximum of exactly 100 leaves the bar's own maximum in place.
/// Main thread only: work on other threads reaches it through a `ProgressRelay`.
class DidovevProgressWindow final : public QObject, public DidovevProgressIndicator {
    Q_OBJECT
public:
    /// The maximum that means "keep the bar's own".
    static constexpr double layoutMaximum = 100;

    /// `parent` is the window the progress window stays above (may be null).
    explicit DidovevProgressWindow(QWidget* parent = nullptr);
    ~DidovevProgressWindow() override;

    void setMaxValue(double maxValue) override;
    void setValue(double value) override;
    void setLabelText(const QString& text) override;
    /// Makes the window when needed, centres it on the screen and brings it to the front.
    void show() override;
    /// Takes the window off the screen; it is kept for the next `show`.
    void hide() override;

    /// Adds to the bar's value and redraws the window at once.
    void incrementBy(double delta);
    void setTitle(const QString& title);

    /// Null until the first `show`.
    QWidget* window() const { return m_window; }
    QProgressBar* progressIndicator() const { return m_bar; }
    QLabel* laybelText() const { return m_label; }

private:
    void loadWindow();
    void windowDidLoad();

    QPointer<QWidget> m_parent;
    QPointer<QWidget> m_window;
    QProgressBar* m_bar = nullptr;
    QLabel* m_label = nullptr;
    double m_max = layoutMaximum;
    QString m_tempText;
    QString m_title;
};
