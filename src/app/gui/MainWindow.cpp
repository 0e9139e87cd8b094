/*
 * Builds a 1024 by 700 window whose central widget is a centred label, owned by the window.
 */
#include "MainWindow.h"

#include <QLabel>

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Tarvelin"));
    auto* placeholder = new QLabel(tr("No site is open."), this);
    placeholder->setAlignment(Qt::AlignCenter);
    setCentralWidget(placeholder);
    resize(1024, 700);
}
