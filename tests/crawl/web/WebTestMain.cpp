#include "platform/web/WebEngineSetup.h"

#include <QApplication>

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
// The engine's library, built without the sanitizer, frees some of its objects through a base of
// another size; that check would stop every test inside the engine. ASAN_OPTIONS still wins.
extern "C" const char* __asan_default_options() { return "new_delete_type_mismatch=0"; }
#endif

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    prepareWebEngine();
    QApplication application(argc, argv);
    QApplication::setOrganizationName("TarvelinTests");
    QApplication::setApplicationName("tarvelin-crawl-web-tests");
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
