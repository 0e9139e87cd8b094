/*
 * Carries the site manager's requests to the window. Alerts and the save panel are shown here as
 * dialogs that block until answered and return the result to the caller. The view updates, the
 * chooser and the sheets are forwarded at once to the matching handler, or dropped when it is
 * empty. The handlers are plain public members, so they can be set or replaced at any time between
 * calls.
 */
#include "app/gui/WindowSiteManagerUi.h"

#include "platform/Localiser.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

WindowSiteManagerUi::WindowSiteManagerUi(QWidget* window)
    : m_window(window)
{
}

void WindowSiteManagerUi::beep() { QApplication::beep(); }

int WindowSiteManagerUi::runAlert(const KstvAlert& alert)
{
    // Comes before the window test, so a set answerer is used even when there is no window.
    if (alertAnswerer)
        return alertAnswerer(alert);
    // Without a window to sit over, no box opens and the alert's default button counts as the
    // answer.
    if (!m_window)
        return alert.defaultButton;
    QMessageBox box(m_window);
    box.setWindowModality(Qt::WindowModal);
    box.setText(alert.message);
    box.setInformativeText(alert.informativeText);
    QList<QPushButton*> buttons;
    for (const QString& title : alert.buttons)
        buttons.append(box.addButton(title, QMessageBox::AcceptRole));
    if (alert.defaultButton >= 0 && alert.defaultButton < buttons.size())
        box.setDefaultButton(buttons.at(alert.defaultButton));
    box.exec();
    const int index = int(buttons.indexOf(qobject_cast<QPushButton*>(box.clickedButton())));
    // The result is an index into alert.buttons; a box closed without one of them gives the
    // alert's default.
    return index < 0 ? alert.defaultButton : index;
}

QString WindowSiteManagerUi::chooseSavePath(const QString& title, const QString& fileExtension)
{
    const QString filter = fileExtension.isEmpty() ? QString() : QStringLiteral("*.%1").arg(fileExtension);
    QString path = QFileDialog::getSaveFileName(m_window, title, QString(), filter);
    // Adds the extension when the typed name lacks it: with "csv", "links" becomes "links.csv" and
    // "links.csv" stays. A cancelled panel gives an empty path, which must stay empty so that the
    // caller can tell it from a chosen file.
    if (!path.isEmpty() && !fileExtension.isEmpty() && !path.endsWith(QLatin1Char('.') + fileExtension))
        path += QLatin1Char('.') + fileExtension;
    return path;
}

void WindowSiteManagerUi::sitesChanged()
{
    if (sitesDidChange)
        sitesDidChange();
}

void WindowSiteManagerUi::clearSearch()
{
    if (searchCleared)
        searchCleared();
}

void WindowSiteManagerUi::showSite(const QString& siteId)
{
    if (siteShown)
        siteShown(siteId);
}

void WindowSiteManagerUi::rulesChanged()
{
    if (rulesDidChange)
        rulesDidChange();
}

void WindowSiteManagerUi::requestThumbnail(const QVariantMap& site, bool force)
{
    if (thumbnailWanted)
        thumbnailWanted(site, force);
}

void WindowSiteManagerUi::settingsHaveChanged()
{
    if (settingsDidChange)
        settingsDidChange();
}

void WindowSiteManagerUi::showChooser(KstvChooser which)
{
    if (chooser)
        chooser(which);
}

void WindowSiteManagerUi::beginNewSite(const QString& urlText)
{
    if (newSite)
        newSite(urlText);
}

void WindowSiteManagerUi::beginOrphanSheet()
{
    if (orphanSheet)
        orphanSheet();
}

void WindowSiteManagerUi::beginPageSearchSheet()
{
    if (pageSearchSheet)
        pageSearchSheet();
}
