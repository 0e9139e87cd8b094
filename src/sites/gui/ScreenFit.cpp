/*
 * Moves frames into a screen's usable area: fittedInto does the arithmetic, and keepOnScreen
 * chooses the screen and applies the result.
 */
#include "sites/gui/ScreenFit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace ScreenFit {

QRect fittedInto(const QRect& frame, const QRect& available)
{
    if (!available.isValid())
        return frame;
    // Shrinking comes first because std::clamp needs a lower bound that does not exceed the upper.
    QRect fitted(frame.topLeft(), frame.size().boundedTo(available.size()));
    // In an area from 0 to 1919, a frame 300 wide at 1800 moves to 1620.
    fitted.moveLeft(std::clamp(fitted.left(), available.left(), available.right() - fitted.width() + 1));
    fitted.moveTop(std::clamp(fitted.top(), available.top(), available.bottom() - fitted.height() + 1));
    return fitted;
}

void keepOnScreen(QWidget* window)
{
    if (!window)
        return;
    QScreen* screen = QGuiApplication::screenAt(window->geometry().center());
    if (!screen)
        screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect fitted = fittedInto(window->geometry(), screen->availableGeometry());
    if (fitted != window->geometry())
        window->setGeometry(fitted);
}

}
