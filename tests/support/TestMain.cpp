#include "TestSupport.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

// Core tests run inside a Qt event loop owner but never need a display.
int main(int argc, char** argv)
{
    const TestSupport::TemporaryHome home;
    QCoreApplication application(argc, argv);
    QCoreApplication::setOrganizationName("TarvelinTests");
    QCoreApplication::setApplicationName("tarvelin-tests");
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
