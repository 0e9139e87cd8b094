#include "app/gui/MainWindow.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Tarvelin"));
    QApplication::setApplicationName(QStringLiteral("Tarvelin"));
    MainWindow window;
    window.show();
    return QApplication::exec();
}
