#include "app/StartupDefaults.h"
#include "app/gui/MainWindow.h"
#include "platform/Defaults.h"
#include "platform/web/WebEngineSetup.h"

#include <QApplication>

int main(int argc, char** argv)
{
    prepareWebEngine();
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Tarvelin"));
    QApplication::setApplicationName(QStringLiteral("Tarvelin"));
    StartupDefaults::registerAtLaunch(Defaults::shared());
    MainWindow window;
    window.show();
    return QApplication::exec();
}
