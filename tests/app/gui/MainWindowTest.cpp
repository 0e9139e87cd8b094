#include "app/gui/MainWindow.h"

#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

// The window opens, runs the event loop and closes cleanly without a display.
TEST(MainWindow, OpensAndClosesOffscreen)
{
    auto* window = new MainWindow;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    EXPECT_TRUE(window->isVisible());
    QTimer::singleShot(0, window, &QWidget::close);
    bool closed = false;
    QObject::connect(window, &QObject::destroyed, [&] { closed = true; });
    QTimer::singleShot(50, qApp, &QCoreApplication::quit);
    QApplication::exec();
    EXPECT_TRUE(closed);
}
