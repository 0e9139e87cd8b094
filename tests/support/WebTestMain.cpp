#include "TestSupport.h"
#include "platform/web/WebEngineSetup.h"

#include <QApplication>

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
// The browser engine's library (built without the sanitizer) frees some of its own objects through
// a base class of another size; left on, that check stops every test inside the engine's code.
// Options given in ASAN_OPTIONS still win over these.
extern "C" const char* __asan_default_options() { return "new_delete_type_mismatch=0"; }
#endif

int main(int argc, char** argv)
{
    const TestSupport::TemporaryHome home;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    prepareWebEngine();
    QApplication application(argc, argv);
    // The application name stays the program's own, so test programs run side by side keep apart.
    QApplication::setOrganizationName("TarvelinTests");
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
