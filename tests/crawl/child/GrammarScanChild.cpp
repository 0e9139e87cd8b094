// A scan with grammar checking on, in a process of its own: it writes "checking" once the long
// page's grammar is being checked, and quits as the application does (the window stops the scan
// and goes, then the process ends) when a line arrives on its standard input.

#include "../GrammarScanSite.h"

#include "platform/GrammarChecker.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdio>
#include <memory>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    TestSupport::IsolatedHome home;
    Defaults defaults;
    Log::setFilePath({});
    // More than any machine checks in the few seconds a quit may take.
    auto window = std::make_unique<GrammarScanWindow>(defaults, GrammarChecker::maxSentencesPerText);
    window->hub->startScan();

    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!window->checkingTheLongPage())
            return;
        watch.stop();
        std::fputs("checking\n", stdout);
        std::fflush(stdout);
    });
    watch.start();
    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &application, &QCoreApplication::quit);
    application.exec();

    window->hub->fullStop();
    window.reset();
    return 0;
}
