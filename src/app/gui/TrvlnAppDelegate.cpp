/*
 * Owns the open site windows' documents from launch to quit and routes files to them. Launch
 * registers the defaults, restores the windows saved in the windows folder, opens the files given,
 * and falls back to an untitled window. Every document comes from `makeDocument`, which lists it,
 * makes it the front one and connects its signals; `documentClosed` undoes that. `m_loaded` holds
 * back files that arrive before launch is done, and `m_quitting` makes closing windows keep their
 * state files so that they return next time.
 */
#include "app/gui/TrvlnAppDelegate.h"

#include "app/StartupDefaults.h"
#include "app/TrvlnDocumentContent.h"
#include "app/TrvlnFileKind.h"
#include "app/gui/TarvelinMainDocumentWindowType.h"
#include "platform/AppPaths.h"
#include "platform/Defaults.h"
#include "platform/Localiser.h"
#include "platform/Log.h"
#include "platform/PropertyList.h"
#include "sites/KstvConfigManager.h"
#include "sites/KstvSiteManagerUi.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QUuid>

TrvlnAppDelegate::TrvlnAppDelegate(const Services& services, QObject* parent)
    : QObject(parent)
    , m_services(services)
{
    if (m_services.defaults) {
        m_services.defaults->observe(QStringLiteral("autosave"), this, [this] { userDidSwitchAutosave(); });
    }
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // No widget has focus when the application goes to the background. `m_front` then stays as
        // it was, so menu commands still reach the window last used.
        if (!now)
            return;
        for (const QPointer<TrvlnDocument>& document : std::as_const(m_documents)) {
            if (document && document->window() == now->window())
                m_front = document;
        }
    });
}

TrvlnAppDelegate::~TrvlnAppDelegate()
{
    // Documents are created without a parent, so they are deleted here. An entry whose document is
    // already gone reads as null, and deleting null does nothing.
    for (const QPointer<TrvlnDocument>& document : std::as_const(m_documents))
        delete document.data();
}

void TrvlnAppDelegate::applicationDidFinishLaunching(const QStringList& files)
{
    if (m_services.defaults)
        StartupDefaults::registerAtLaunch(*m_services.defaults);
    // Must be set before any file is opened below; until then `applicationOpenFile` only stores
    // the path.
    m_loaded = true;
    restoreWindows();
    if (!m_autoStart.isEmpty()) {
        Log::line(2, QStringLiteral("autostart is set - calling openFile again."));
        // A copy is needed: `applicationOpenFile` takes a reference and clears `m_autoStart`
        // before using the path, so passing the member itself would open an empty path.
        const QString path = m_autoStart;
        applicationOpenFile(path);
    }
    for (const QString& file : files)
        applicationOpenFile(file);
    // Restored windows count too, so the untitled one appears only when neither the folder nor the
    // given files produced a document.
    if (documents().isEmpty())
        openUntitledDocument();
}

void TrvlnAppDelegate::restoreWindows()
{
    if (m_services.windowsFolder.isEmpty())
        return;
    const QDir folder(m_services.windowsFolder);
    // `QDir::Time` lists the newest first and `Reversed` turns that round. The most recently
    // changed file is opened last, and `makeDocument` thereby leaves it as the front document.
    const QStringList names = folder.entryList(
        { QStringLiteral("*.") + TrvlnDocumentContent::fileExtension }, QDir::Files, QDir::Time | QDir::Reversed);
    for (const QString& name : names) {
        TrvlnDocument* document = makeDocument(folder.filePath(name));
        if (!document->readFromFile(folder.filePath(name))) {
            // Not a window's file after all: it would never open; it goes.
            QFile::remove(folder.filePath(name));
            // Taken out before the delete, because afterwards the list's QPointer would be null
            // and no longer match this pointer.
            m_documents.removeAll(document);
            delete document;
            continue;
        }
        if (m_services.showWindows)
            document->showWindow();
        else
            document->windowControllerDidLoadNib();
    }
}

// A fresh random name for each window keeps their state files apart. Without a windows folder the
// path is empty.
QString TrvlnAppDelegate::newStatePath() const
{
    if (m_services.windowsFolder.isEmpty())
        return QString();
    return QDir(m_services.windowsFolder)
        .filePath(QUuid::createUuid().toString(QUuid::WithoutBraces) + QLatin1Char('.')
            + TrvlnDocumentContent::fileExtension);
}

TrvlnDocument* TrvlnAppDelegate::makeDocument(const QString& statePath)
{
    auto* document = new TrvlnDocument(m_services.document);
    document->setFilePath(statePath);
    m_documents.append(document);
    m_front = document;
    connect(document, &TrvlnDocument::closed, this, &TrvlnAppDelegate::documentClosed);
    connect(document, &TrvlnDocument::newWindowRequested, this, [this] { openUntitledDocument(); });
    connect(document, &TrvlnDocument::openFileRequested, this, &TrvlnAppDelegate::imporDataMenuItem);
    connect(document, &TrvlnDocument::quitRequested, this, &TrvlnAppDelegate::quitApplication);
    // Emitted once the signals are connected but before the caller reads a file or sets up the
    // window, so a listener gets a document still without content.
    Q_EMIT documentOpened(document);
    return document;
}

TrvlnDocument* TrvlnAppDelegate::openUntitledDocument()
{
    TrvlnDocument* document = makeDocument(newStatePath());
    if (m_services.showWindows)
        document->showWindow();
    else
        document->windowControllerDidLoadNib();
    return document;
}

bool TrvlnAppDelegate::applicationOpenFile(const QString& path)
{
    // A path that arrives early is kept, and `applicationDidFinishLaunching` passes it here again
    // once windows can be opened.
    if (!m_loaded) {
        m_autoStart = path;
        return true;
    }
    Log::line(2, QStringLiteral("doing that thing with %1").arg(path));
    m_autoStart.clear();
    openFileInNewWindow(path);
    return true;
}

void TrvlnAppDelegate::openFileInNewWindow(const QString& path)
{
    const TrvlnFileKind kind = trvlnFileKind(path);
    if (kind == TrvlnFileKind::WindowDocument) {
        // Made with an empty path, so no new state file name is drawn for it. A failed read is
        // only logged and the window is set up all the same.
        TrvlnDocument* document = makeDocument(QString());
        if (!document->readFromFile(path))
            Log::line(0, QStringLiteral("failed to open file"));
        m_services.showWindows ? document->showWindow() : document->windowControllerDidLoadNib();
        return;
    }
    TrvlnDocument* document = makeDocument(newStatePath());
    // A settings file given before the window is set up is scanned by the set-up itself.
    if (kind == TrvlnFileKind::SiteSettings)
        document->implementSettings(path);
    m_services.showWindows ? document->showWindow() : document->windowControllerDidLoadNib();
    // Scan data and local pages are handed over only now, after the window has been set up;
    // settings were handed over before it. A window document has already returned above.
    switch (kind) {
    case TrvlnFileKind::ScanData: {
        Log::line(0, QStringLiteral("not successful - just trying to initialise dictionary with contents of file"));
        const Result<QVariant> parsed = PropertyList::readFile(path);
        // A property list can be valid and still hold an array or a text at its root, so the type
        // is checked as well. Only a failed parse has an error message to log.
        if (!parsed.ok() || parsed.value().typeId() != QMetaType::QVariantMap) {
            if (!parsed.ok())
                Log::line(0, QStringLiteral("error reading: %1").arg(parsed.error().message));
            Log::line(0, QStringLiteral("dictionaryWithContentsOfFile: failed"));
            Log::line(0, QStringLiteral("failed to open file"));
            return;
        }
        Log::line(0, QStringLiteral("dictionaryWithContentsOfFile: succeeded"));
        if (!document->importDataFromDictionary(parsed.value().toMap()))
            Log::line(0, QStringLiteral("failed to open file"));
        return;
    }
    case TrvlnFileKind::LocalPage:
        document->openLocalFile(path);
        return;
    case TrvlnFileKind::SiteSettings:
    case TrvlnFileKind::WindowDocument:
    case TrvlnFileKind::Other:
        return;
    }
}

void TrvlnAppDelegate::openFilesFromAnotherLaunch(const QStringList& files)
{
    // A second launch without files brings the front window forward, or opens a new one when there
    // is none or it is hidden.
    if (files.isEmpty()) {
        TrvlnDocument* front = currentDocument();
        if (!front || !front->window() || !front->window()->isVisible()) {
            openUntitledDocument();
            return;
        }
        front->window()->raise();
        front->window()->activateWindow();
        return;
    }
    for (const QString& file : files)
        applicationOpenFile(file);
}

// Builds a new list without the destroyed documents, so callers can loop over it while closing a
// window changes `m_documents`.
QList<TrvlnDocument*> TrvlnAppDelegate::documents() const
{
    QList<TrvlnDocument*> open;
    for (const QPointer<TrvlnDocument>& document : m_documents) {
        if (document)
            open.append(document);
    }
    return open;
}

TrvlnDocument* TrvlnAppDelegate::currentDocument() const
{
    // When the front document has been destroyed, its QPointer is null and the most recently added
    // open document stands in.
    if (m_front)
        return m_front;
    const QList<TrvlnDocument*> open = documents();
    return open.isEmpty() ? nullptr : open.last();
}

void TrvlnAppDelegate::applicationShouldTerminate()
{
    // Both a quit command and the application's own termination can lead here; the flag makes sure
    // the documents are told once.
    if (m_quitting)
        return;
    m_quitting = true;
    for (TrvlnDocument* document : documents())
        document->appIsQuitting();
}

void TrvlnAppDelegate::quitApplication()
{
    applicationShouldTerminate();
    // Closed one by one, each window would otherwise count as closed on its own and not come
    // back.
    for (TrvlnDocument* document : documents()) {
        if (document->window())
            document->window()->close();
    }
    QApplication::quit();
}

void TrvlnAppDelegate::documentClosed(TrvlnDocument* document)
{
    // Removed first, so that the last-window test below counts only the other documents.
    m_documents.removeAll(document);
    // A window closed on its own is not brought back at the next launch; the last window closing
    // ends the application, so it comes back like the windows of a quit.
    const bool lastWindow = documents().isEmpty();
    // Only a file lying directly in the windows folder is deleted. A window document opened from
    // elsewhere is the person's own file and stays on disk.
    if (!m_quitting && !lastWindow && !document->filePath().isEmpty()
        && QFileInfo(document->filePath()).absolutePath() == QDir(m_services.windowsFolder).absolutePath())
        QFile::remove(document->filePath());
    // This runs from the document's own signal, so deletion waits for the event loop; deleting at
    // once would destroy an object still in the middle of a call.
    document->deleteLater();
}

void TrvlnAppDelegate::imporDataMenuItem()
{
    TrvlnDocument* front = currentDocument();
    const QString path = QFileDialog::getOpenFileName(
        front ? front->window() : nullptr, localised(QStringLiteral("Choose a file to open")));
    if (!path.isEmpty())
        applicationOpenFile(path);
}

void TrvlnAppDelegate::exporSettingstMenuItem()
{
    // Does nothing when no document is open.
    if (TrvlnDocument* front = currentDocument())
        front->configManager().exportMenuItem();
}

void TrvlnAppDelegate::userDidSwitchAutosave()
{
    const QString key = QStringLiteral("autosave");
    // Goes on only when a value is stored and it is off; switching autosave on, or having no
    // stored value, asks nothing.
    if (!m_services.defaults || !m_services.defaults->hasStoredValue(key) || m_services.defaults->boolean(key))
        return;
    Log::line(2, QStringLiteral("autosave is now off"));
    const int count = numberOfAutosavedSites();
    if (count <= 0)
        return;
    KstvAlert alert;
    alert.message = localised(QStringLiteral("Clear data?"));
    alert.informativeText
        = QStringLiteral("%1 %2 %3")
              .arg(
                  localised(QStringLiteral("You have switched off autosave - do you wish to clear autosaved data for")))
              .arg(count)
              .arg(
                  localised(QStringLiteral("sites? (this will not affect data that you have manually saved to disk)")));
    alert.buttons = QStringList { localised(QStringLiteral("Clear all")), localised(QStringLiteral("Don't clear")) };
    alert.defaultButton = 1;
    // Answers are button indexes: 0 clears, 1 keeps the data. Keeping is the starting value.
    int answer = alert.defaultButton;
    // When set, the answerer replaces the message box and gets the same texts and buttons.
    if (alertAnswerer) {
        answer = alertAnswerer(alert);
    } else {
        QMessageBox box;
        box.setText(alert.message);
        box.setInformativeText(alert.informativeText);
        QPushButton* clear = box.addButton(alert.buttons.at(0), QMessageBox::DestructiveRole);
        box.addButton(alert.buttons.at(1), QMessageBox::RejectRole);
        box.exec();
        // Anything but the clear button counts as 1, so dismissing the box deletes nothing.
        answer = box.clickedButton() == clear ? 0 : 1;
    }
    if (answer == 0)
        clearAutosavedData();
}

int TrvlnAppDelegate::numberOfAutosavedSites() const
{
    const QDir folder(AppPaths::subfolder(AppPaths::Subfolder::AutosaveV8));
    if (!folder.exists())
        return 0;
    int count = 0;
    for (const QString& name : folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        // Matches ".plist" anywhere in the name, so "a.plist.bak" counts too. `clearAutosavedData`
        // uses the same folder, filters and test, which keeps the number in the question in line
        // with what is removed; change them together.
        if (name.contains(QStringLiteral(".plist")))
            ++count;
    }
    return count;
}

void TrvlnAppDelegate::clearAutosavedData()
{
    const QDir folder(AppPaths::subfolder(AppPaths::Subfolder::AutosaveV8));
    for (const QString& name : folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (!name.contains(QStringLiteral(".plist")))
            continue;
        const QString path = folder.filePath(name);
        // A matching entry may be a folder, which `QFile::remove` cannot delete. A failure is
        // logged and the loop goes on with the remaining entries.
        const bool removed = QFileInfo(path).isDir() ? QDir(path).removeRecursively() : QFile::remove(path);
        if (!removed)
            Log::line(1, QStringLiteral("unable to remove %1").arg(path));
    }
}

#include "moc_TrvlnAppDelegate.cpp"
