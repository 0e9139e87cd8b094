/*
 * Puts a scan's questions and warnings to the person at the window as modal message boxes and
 * turns the chosen button into the scan's answer. The methods that use ask() first test
 * unattended(), which also holds once the window is gone, and then hand the call to m_headless so
 * that no box holds up the scan. Otherwise ask() blocks until its box closes and returns a button
 * index. The diagnosis, the http links question and the help offer go through handlers set from
 * outside, which may be empty.
 */
#include "app/gui/WindowScanUi.h"

#include "platform/Localiser.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {

/// A modal message box over the window; answers the index of the button chosen.
int ask(QWidget* window, const QString& title, const QString& text, const QStringList& buttons, int defaultButton)
{
    QMessageBox box(window);
    box.setWindowModality(Qt::WindowModal);
    box.setIcon(QMessageBox::Warning);
    box.setText(title);
    box.setInformativeText(text);
    QList<QPushButton*> made;
    // Keeps the buttons in the caller's order, since the returned index counts in this list. All
    // share one role, so only the position tells the answers apart.
    for (const QString& button : buttons)
        made.append(box.addButton(button, QMessageBox::AcceptRole));
    // An index outside the list sets no default button, but it is still what comes back below when
    // no listed button was clicked.
    if (defaultButton >= 0 && defaultButton < made.size())
        box.setDefaultButton(made.at(defaultButton));
    box.exec();
    // indexOf gives -1 when the clicked button is null or not in the list; the caller's default
    // index then stands as the answer.
    const int index = int(made.indexOf(qobject_cast<QPushButton*>(box.clickedButton())));
    return index < 0 ? defaultButton : index;
}

}

WindowScanUi::WindowScanUi(QWidget* window, std::function<bool()> unattended)
    : m_window(window)
    , m_unattended(std::move(unattended))
{
}

void WindowScanUi::beep() { QApplication::beep(); }

ScanUi::AmbiguousStartAnswer WindowScanUi::askAmbiguousStartingUrl(const QString& lastComponent)
{
    if (unattended())
        return m_headless.askAmbiguousStartingUrl(lastComponent);
    const QString text = lastComponent + QLatin1Char(' ')
        + localised(QStringLiteral(
            "could be a directory, or it may be a page without a file extension (.html)\n\nThis has an effect on the "
            "scope of the scan (Tarvelin limits its crawl to the directory you start in)."));
    const int answer = ask(m_window, localised(QStringLiteral("Ambiguous starting url")), text,
        { localised(QStringLiteral("is a page")), localised(QStringLiteral("is a directory")) }, 0);
    // The order of the button list decides the meaning: index 1 is the directory, and anything
    // else, the default 0 included, is a page.
    return answer == 1 ? AmbiguousStartAnswer::IsDirectory : AmbiguousStartAnswer::IsPage;
}

ScanUi::LowDiscSpaceAnswer WindowScanUi::askLowDiscSpace()
{
    if (unattended())
        return m_headless.askLowDiscSpace();
    const int answer = ask(m_window, localised(QStringLiteral("Low disc space")),
        localised(QStringLiteral("The Kestrovan engine has detected that the system disc is very low on storage space. "
                                 "Do you want to pause this scan or continue anyway?")),
        { localised(QStringLiteral("Pause")), localised(QStringLiteral("Continue")) }, 0);
    // Only an explicit choice of the second button continues; the default index 0 pauses the scan.
    return answer == 1 ? LowDiscSpaceAnswer::Continue : LowDiscSpaceAnswer::Pause;
}

void WindowScanUi::showUnsupportedUrl(const QString& text)
{
    if (unattended())
        return m_headless.showUnsupportedUrl(text);
    // The scan's start may hand over its whole message, which already says what is wrong: say
    // it once.
    const QString sentence = localised(QStringLiteral("Tarvelin can not make a valid url from:\n"));
    // The sentence is compared trimmed, so its closing line break need not be in the text. Text
    // without the sentence is put below it. The two-argument arg() fills both places in one pass,
    // so a %20 in the address stays as it is.
    ask(m_window, localised(QStringLiteral("Unsupported url")),
        text.startsWith(sentence.trimmed()) ? text : QStringLiteral("%1\n%2").arg(sentence, text),
        { localised(QStringLiteral("OK")) }, 0);
}

void WindowScanUi::showErrorOpeningFile(const QString& description)
{
    if (unattended())
        return m_headless.showErrorOpeningFile(description);
    ask(m_window, localised(QStringLiteral("Error opening file")),
        QStringLiteral("%1 %2").arg(
            localised(
                QStringLiteral("Tarvelin encountered the following error when trying to open the selected file:")),
            description),
        { localised(QStringLiteral("OK")) }, 0);
}

void WindowScanUi::showMemoryAlert()
{
    if (unattended())
        return m_headless.showMemoryAlert();
    ask(m_window, localised(QStringLiteral("Failed to allocate memory"), Localiser::kestrovanTable),
        localised(
            QStringLiteral("Unable to allocate memory. Attempting to stop and preserve the data already collected. Try "
                           "crawling again using blacklisting or whitelisting to limit the search."),
            Localiser::kestrovanTable),
        { localised(QStringLiteral("OK")) }, 0);
}

bool WindowScanUi::warnAboutFewResults(const QString& informative)
{
    if (unattended())
        return m_headless.warnAboutFewResults(informative);
    // With OK at index 0, which is also the default, only Cancel at index 1 makes this false.
    return ask(m_window, localised(QStringLiteral("Possible problem with starting URL")), informative,
               { localised(QStringLiteral("OK")), localised(QStringLiteral("Cancel")) }, 0)
        == 0;
}

void WindowScanUi::showDiagnostic()
{
    // A handler that is set takes over completely; the headless version serves only when there is
    // none.
    if (diagnosisShower)
        diagnosisShower();
    else
        m_headless.showDiagnostic();
}

void WindowScanUi::updateDiagnosticIfVisible()
{
    if (diagnosisUpdater)
        diagnosisUpdater();
}

bool WindowScanUi::askToSeeRogueHttpLinks()
{
    // An answer is needed even with no handler set, and calling an empty std::function would
    // throw, so the headless answer covers both cases.
    if (unattended() || !rogueHttpAsker)
        return m_headless.askToSeeRogueHttpLinks();
    return rogueHttpAsker();
}

void WindowScanUi::offerHelpLater()
{
    // Nothing waits for an answer here, so an unattended scan or an unset handler simply drops the
    // offer.
    if (!unattended() && helpOfferer)
        helpOfferer();
}
