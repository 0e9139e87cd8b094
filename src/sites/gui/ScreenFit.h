#pragma once

#include <QRect>

class QWidget;

/// Keeps windows and popovers where a person can see them: a frame that would reach past the
/// screen's usable area is moved (and, when larger, shrunk) into it.
namespace ScreenFit {

/// `frame` moved into `available`, shrunk to it first when larger.
QRect fittedInto(const QRect& frame, const QRect& available);
/// Moves a top-level window or popup inside the usable area of the screen it is on (the
/// primary screen when it is on none).
void keepOnScreen(QWidget* window);

}
