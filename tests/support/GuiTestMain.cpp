#include "TestSupport.h"

#include <QApplication>

#include <gtest/gtest.h>

// Widget tests: the offscreen platform plugin is set by CTest's environment.
int main(int argc, char** argv)
{
    const TestSupport::TemporaryHome home;
    qputenv(
        "QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication application(argc, argv);
    QApplication::setOrganizationName("TarvelinTests");
    QApplication::setApplicationName("tarvelin-gui-tests");
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
