#pragma once

#include "app/gui/TrvlnDocument.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class Defaults;
struct KstvAlert;

/// The application's delegate: launch, the files it is asked to open, the site windows (one
/// document each), window-independent menu commands, the autosave switch, and quitting.
class TrvlnAppDelegate final : public QObject {
    Q_OBJECT
public:
    struct Services {
        Defaults* defaults = nullptr;
        /// Passed on to every document (the shared sites collection is required).
        TrvlnDocument::Services document;
        /// Where each open window's document file is kept between runs; "" keeps none.
        QString windowsFolder;
        /// Windows are shown (off for tests that only need the objects).
        bool showWindows = true;
    };

    explicit TrvlnAppDelegate(const Services& services, QObject* parent = nullptr);
    ~TrvlnAppDelegate() override;

    /// The launch steps: defaults registered, verbosity capped, the windows of the last run
    /// back, then a file asked for before launch, else an untitled window when none is open.
    /// `files` (the command line's) then open, each in a window of its own.
    void applicationDidFinishLaunching(const QStringList& files = {});
    /// Opens a file in a new window; before launch has finished only remembers it (the last one
    /// wins). Always answers true: failures reach the log only.
    bool applicationOpenFile(const QString& path);
    /// A second launch: its files open; without files a window comes to the front (a new one
    /// when none is open).
    void openFilesFromAnotherLaunch(const QStringList& files);
    TrvlnDocument* openUntitledDocument();
    /// Every document writes its sites and state back; the application may then terminate.
    void applicationShouldTerminate();
    /// Quit from the menu: every window's state is written before any window closes, so all of
    /// them come back at the next launch; then the windows close and the application ends.
    void quitApplication();

    bool isLoaded() const { return m_loaded; }
    QString autoStart() const { return m_autoStart; }
    QList<TrvlnDocument*> documents() const;
    /// The document of the window in front (the last one activated); null when none.
    TrvlnDocument* currentDocument() const;

    // Menu commands that need no window.
    void imporDataMenuItem();
    void exporSettingstMenuItem();

    // The autosave switch.
    void userDidSwitchAutosave();
    int numberOfAutosavedSites() const;
    void clearAutosavedData();
    /// Alerts are answered here instead of by a message box (tests).
    std::function<int(const KstvAlert&)> alertAnswerer;

Q_SIGNALS:
    void documentOpened(TrvlnDocument* document);

private:
    TrvlnDocument* makeDocument(const QString& statePath);
    void openFileInNewWindow(const QString& path);
    void documentClosed(TrvlnDocument* document);
    QString newStatePath() const;
    void restoreWindows();

    Services m_services;
    QString m_autoStart;
    bool m_loaded = false;
    bool m_quitting = false;
    QList<QPointer<TrvlnDocument>> m_documents;
    QPointer<TrvlnDocument> m_front;
};
