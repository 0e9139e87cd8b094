/*
 * Finds help pages and the help PDF on disk and falls back to web pages when they are missing.
 * searchFolders() produces the candidate folders, which callers pass to helpUrl() or pdfUrl(). The
 * file system is checked on each call and nothing is cached.
 */
#include "views/window/core/KstvHelpBook.h"

#include "platform/Log.h"
#include "views/window/core/KstvWebPages.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

const QString frontPage = QStringLiteral("index.html");

}

QStringList KstvHelpBook::searchFolders(const QString& applicationDir)
{
    const QDir program(applicationDir);
    // For a program in /opt/app/bin, the second entry resolves to a folder under /opt/app/share;
    // cleanPath() removes the "..". These two come before the system data folders, so a book next
    // to the program wins.
    QStringList folders { program.filePath(QStringLiteral("help")),
        QDir::cleanPath(program.filePath(QStringLiteral("../share/tarvelin/help"))) };
    for (const QString& data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        folders.append(QDir(data).filePath(QStringLiteral("tarvelin/help")));
    return folders;
}

QString KstvHelpBook::bookFolder(const QStringList& folders)
{
    for (const QString& folder : folders) {
        // The front page marks a folder as a book, which guarantees that helpUrl() has a page to
        // fall back on.
        if (QFileInfo(QDir(folder).filePath(frontPage)).isFile())
            return folder;
    }
    return {};
}

QUrl KstvHelpBook::helpUrl(const QStringList& folders, std::optional<MainPane> pane)
{
    const QString folder = bookFolder(folders);
    Log::line(1, QStringLiteral("helpPath is %1").arg(folder));
    if (folder.isEmpty())
        return KstvWebPages::url(KstvWebPages::Page::Support);
    const QString page = pane ? QDir(folder).filePath(pageForPane(*pane)) : QString();
    // A pane whose page is absent from the book opens the front page instead, as does a call
    // without a pane.
    const QString chosen = !page.isEmpty() && QFileInfo(page).isFile() ? page : QDir(folder).filePath(frontPage);
    Log::line(1, QStringLiteral("helpPath is %1").arg(chosen));
    return QUrl::fromLocalFile(chosen);
}

QUrl KstvHelpBook::pdfUrl(const QStringList& folders)
{
    // Searches the folders independently of bookFolder(), so a folder holding just the PDF is
    // enough.
    for (const QString& folder : folders) {
        const QString pdf = QDir(folder).filePath(QStringLiteral("help.pdf"));
        if (QFileInfo(pdf).isFile())
            return QUrl::fromLocalFile(pdf);
    }
    return KstvWebPages::url(KstvWebPages::Page::HelpPdf);
}

QString KstvHelpBook::pageForPane(MainPane pane)
{
    // Leaving out a default case lets the compiler warn when a new pane has no page here.
    switch (pane) {
    case MainPane::Sites:
        return QStringLiteral("sites.html");
    case MainPane::Summary:
        return QStringLiteral("summary.html");
    case MainPane::Settings:
        return QStringLiteral("settings.html");
    case MainPane::ResultsChoice:
        return QStringLiteral("results.html");
    case MainPane::Scanning:
        return QStringLiteral("scanning.html");
    case MainPane::LinkResults:
        return QStringLiteral("links.html");
    case MainPane::Sitemap:
        return QStringLiteral("sitemap.html");
    case MainPane::Seo:
        return QStringLiteral("seo.html");
    case MainPane::Spelling:
        return QStringLiteral("spelling.html");
    case MainPane::Orphans:
        return QStringLiteral("orphans.html");
    case MainPane::InsecureContent:
        return QStringLiteral("insecure.html");
    }
    return {};
}
