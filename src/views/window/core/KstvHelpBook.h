#pragma once

#include "model/MainPane.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

/// The help book shipped with the application: a folder of short HTML pages, one per pane, with
/// "index.html" as its front page, and optionally "help.pdf". It sits beside the program in a
/// build ("help") and under the data folder once installed ("share/tarvelin/help").
class KstvHelpBook {
public:
    /// Folders searched, in order, for a program in `applicationDir`.
    static QStringList searchFolders(const QString& applicationDir);
    /// The first of `folders` that holds the front page; "" when none does.
    static QString bookFolder(const QStringList& folders);
    /// The front page, or the page of `pane` when the book has one, as a file address; without a
    /// book, the product's support page.
    static QUrl helpUrl(const QStringList& folders, std::optional<MainPane> pane = std::nullopt);
    /// The help PDF of the book, or the online one.
    static QUrl pdfUrl(const QStringList& folders);
    /// The book's page for a pane.
    static QString pageForPane(MainPane pane);
};
