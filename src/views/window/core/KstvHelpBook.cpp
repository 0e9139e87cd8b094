#include "views/window/core/KstvHelpBook.h"

#include "platform/Log.h"
#include "views/window/core/KstvWebPages.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>

namespace {

const QString frontPage = QStringLiteral("index.html");

}

QStringList KstvHelpBook::searchFolders(const QString& applicationDir)
{
    const QDir program(applicationDir);
    QStringList folders { program.filePath(QStringLiteral("help")),
        QDir::cleanPath(program.filePath(QStringLiteral("../share/tarvelin/help"))) };
    for (const QString& data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        folders.append(QDir(data).filePath(QStringLiteral("tarvelin/help")));
    return folders;
}

QString KstvHelpBook::bookFolder(const QStringList& folders)
{
    for (const QString& folder : folders) {
        if (QFileInfo(QDir(folder).filePath(frontPage)).isFile())
            return folder;
    }
    return {};
}

QUrl KstvHelpBook::helpUrl(const QStringList& folders, const QString& paneIdentifier)
{
    const QString folder = bookFolder(folders);
    Log::line(1, QStringLiteral("helpPath is %1").arg(folder));
    if (folder.isEmpty())
        return KstvWebPages::url(KstvWebPages::Page::Support);
    const QString page = QDir(folder).filePath(pageForPane(paneIdentifier));
    const QString chosen = QFileInfo(page).isFile() ? page : QDir(folder).filePath(frontPage);
    Log::line(1, QStringLiteral("helpPath is %1").arg(chosen));
    return QUrl::fromLocalFile(chosen);
}

QUrl KstvHelpBook::pdfUrl(const QStringList& folders)
{
    for (const QString& folder : folders) {
        const QString pdf = QDir(folder).filePath(QStringLiteral("help.pdf"));
        if (QFileInfo(pdf).isFile())
            return QUrl::fromLocalFile(pdf);
    }
    return KstvWebPages::url(KstvWebPages::Page::HelpPdf);
}

QString KstvHelpBook::pageForPane(const QString& paneIdentifier)
{
    static const QHash<QString, QString> pages {
        { QStringLiteral("1"), QStringLiteral("sites.html") },
        { QStringLiteral("2"), QStringLiteral("summary.html") },
        { QStringLiteral("3"), QStringLiteral("settings.html") },
        { QStringLiteral("4"), QStringLiteral("results.html") },
        { QStringLiteral("5"), QStringLiteral("scanning.html") },
        { QStringLiteral("6"), QStringLiteral("links.html") },
        { QStringLiteral("8"), QStringLiteral("sitemap.html") },
        { QStringLiteral("9"), QStringLiteral("seo.html") },
        { QStringLiteral("10"), QStringLiteral("spelling.html") },
        { QStringLiteral("15"), QStringLiteral("orphans.html") },
        { QStringLiteral("16"), QStringLiteral("insecure.html") },
    };
    return pages.value(paneIdentifier);
}
