/*
 * Shows the progress of a long task in a small window that is built on the first `show`.
 * `loadWindow` creates the widgets and ends in `windowDidLoad`, which applies the maximum and
 * label set earlier. The setters for maximum, label and title store what they are given and touch
 * the widgets only if they exist, so they work before and after that point. Hiding keeps the
 * widgets for the next `show`.
 */
#include "views/progress/DidovevProgressWindow.h"

#include "platform/Localiser.h"

#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

#include <cmath>

namespace {

// The bar counts in whole numbers; halves round away from zero, so 2.5 becomes 3.
int barUnits(double value) { return int(std::lround(value)); }

} // namespace

DidovevProgressWindow::DidovevProgressWindow(QWidget* parent)
    : m_parent(parent)
{
}

// If the parent has already deleted the window, the `QPointer` is null and the delete does
// nothing.
DidovevProgressWindow::~DidovevProgressWindow() { delete m_window.data(); }

void DidovevProgressWindow::loadWindow()
{
    if (m_window)
        return;
    // With `CustomizeWindowHint` only the listed hints apply: a title, but no close button.
    m_window = new QWidget(m_parent, Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    m_window->setObjectName(QStringLiteral("DidovevProgressBar"));
    m_window->setWindowTitle(m_title.isEmpty() ? QStringLiteral("Tarvelin") : m_title);
    auto* layout = new QVBoxLayout(m_window);
    m_label = new QLabel(m_window);
    m_label->setObjectName(QStringLiteral("laybelText"));
    m_bar = new QProgressBar(m_window);
    m_bar->setObjectName(QStringLiteral("progressIndicator"));
    m_bar->setRange(0, barUnits(layoutMaximum));
    m_bar->setTextVisible(false);
    m_bar->setMinimumWidth(320);
    layout->addWidget(m_label);
    layout->addWidget(m_bar);
    windowDidLoad();
}

void DidovevProgressWindow::windowDidLoad()
{
    if (m_max != layoutMaximum)
        m_bar->setMaximum(barUnits(m_max));
    if (!m_tempText.isEmpty())
        m_label->setText(m_tempText);
}

void DidovevProgressWindow::setMaxValue(double maxValue)
{
    m_max = maxValue;
    if (m_bar)
        m_bar->setMaximum(barUnits(maxValue));
}

void DidovevProgressWindow::setValue(double value)
{
    if (!m_bar)
        return;
    m_bar->setValue(barUnits(value));
    // The bar may have been given a smaller maximum by a value beyond it; the remembered one wins.
    if (m_max != layoutMaximum)
        m_bar->setMaximum(barUnits(m_max));
}

void DidovevProgressWindow::incrementBy(double delta)
{
    if (m_bar)
        m_bar->setValue(m_bar->value() + barUnits(delta));
    // `repaint` draws without waiting for the event loop, which a busy main thread may not reach
    // for some time.
    if (m_window)
        m_window->repaint();
}

void DidovevProgressWindow::setLabelText(const QString& text)
{
    m_tempText = text;
    if (m_label)
        m_label->setText(text);
}

void DidovevProgressWindow::setTitle(const QString& title)
{
    m_title = title;
    if (m_window)
        m_window->setWindowTitle(title);
}

void DidovevProgressWindow::show()
{
    loadWindow();
    // The size is settled first because the centring below works from the frame's size.
    m_window->adjustSize();
    if (const QScreen* screen = m_parent ? m_parent->screen() : QGuiApplication::primaryScreen()) {
        QRect frame = m_window->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        m_window->move(frame.topLeft());
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void DidovevProgressWindow::hide()
{
    if (m_window)
        m_window->hide();
}

#include "moc_DidovevProgressWindow.cpp"
