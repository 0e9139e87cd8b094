/*
 * Starts the application, or hands its files to an instance that is already running and exits.
 * Otherwise it listens for later launches, fills in the services the delegate works with, connects
 * the channel and the quit signal to it, and enters the event loop. The channel, the languages and
 * the delegate are locals of main, so they last until the loop has ended.
 */
#include "app/gui/TrvlnAppDelegate.h"
#include "app/gui/TrvlnInstanceChannel.h"
#include "platform/AppPaths.h"
#include "platform/CredentialStore.h"
#include "platform/Defaults.h"
#include "platform/Log.h"
#include "platform/web/WebEngineSetup.h"
#include "sites/KstvSitesCollection.h"
#include "sites/KstvSystemSpellLanguages.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>

int main(int argc, char** argv)
{
    // Comes before QApplication because Qt WebEngine needs part of its setup done before the
    // application object exists.
    prepareWebEngine();
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Tarvelin"));
    QApplication::setApplicationName(QStringLiteral("Tarvelin"));
    QApplication::setDesktopFileName(QStringLiteral("tarvelin"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/tarvelin/tarvelin.svg")));

    // Drops the program's own name; Qt has already taken out the options it handles itself.
    const QStringList files = QApplication::arguments().mid(1);
    // A running instance takes the files; this one then has nothing to do.
    if (TrvlnInstanceChannel::handOver(files))
        return 0;
    TrvlnInstanceChannel channel;
    channel.listen();

    Log::installMessageHandler();
    // The services hold a pointer to this object, so it is declared before the delegate and
    // destroyed after it.
    KstvSystemSpellLanguages languages;
    TrvlnAppDelegate::Services services;
    services.defaults = &Defaults::shared();
    services.document.collection = &KstvSitesCollection::shared();
    services.document.languages = &languages;
    services.document.webServices = true;
    services.windowsFolder = QDir(AppPaths::dataFolder()).filePath(QStringLiteral("windows"));
    QDir().mkpath(services.windowsFolder);
    TrvlnAppDelegate delegate(services);
    QObject::connect(
        &channel, &TrvlnInstanceChannel::filesReceived, &delegate, &TrvlnAppDelegate::openFilesFromAnotherLaunch);
    QObject::connect(
        &application, &QApplication::aboutToQuit, &delegate, &TrvlnAppDelegate::applicationShouldTerminate);

    // Files named on the command line each open in a window of their own, after launch.
    QStringList absolute;
    for (const QString& file : std::as_const(files))
        absolute.append(QFileInfo(file).absoluteFilePath());
    delegate.applicationDidFinishLaunching(absolute);
    return QApplication::exec();
}
