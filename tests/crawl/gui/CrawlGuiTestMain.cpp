#include "platform/web/WebEngineSetup.h"

#include <QApplication>

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
// The browser engine's library is built without the sanitizer and frees some objects through a
// base of another size; ASAN_OPTIONS still wins over this.
extern "C" const char* __asan_default_options() { return "new_delete_type_mismatch=0"; }
#endif

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    prepareWebEngine();
    QApplication application(argc, argv);
    QApplication::setOrganizationName("TarvelinTests");
    QApplication::setApplicationName("tarvelin-crawl-gui-tests");
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
