#pragma once

#include <QString>

/// Every question a scan asks a person, and the alerts it shows. The window answers with dialogs;
/// `HeadlessScanUi` answers at once.
class ScanUi {
public:
    /// `PageForThisScan` treats the start as a page without writing that into the stored site.
    enum class AmbiguousStartAnswer { IsPage, IsDirectory, PageForThisScan };
    enum class LowDiscSpaceAnswer { Pause, Continue };

    virtual ~ScanUi() = default;

    virtual void beep() = 0;
    /// "Ambiguous starting url": `lastComponent` may name a folder or a page without extension.
    virtual AmbiguousStartAnswer askAmbiguousStartingUrl(const QString& lastComponent) = 0;
    /// "Low disc space": pause the scan or carry on.
    virtual LowDiscSpaceAnswer askLowDiscSpace() = 0;
    /// "Unsupported url": no URL can be made from `text`.
    virtual void showUnsupportedUrl(const QString& text) = 0;
    /// "Error opening file" with the reason.
    virtual void showErrorOpeningFile(const QString& description) = 0;
    /// "Failed to allocate memory".
    virtual void showMemoryAlert() = 0;
    /// "Possible problem with starting URL" with `informative`, buttons "OK" and "Cancel": a scan
    /// that found 4 records or fewer. Answers true for "OK", which opens the diagnosis.
    virtual bool warnAboutFewResults(const QString& informative) = 0;
    /// Opens the diagnosis of the scan's first request.
    virtual void showDiagnostic() = 0;
    /// The end of a scan: a diagnosis already on screen shows the scan's latest answer.
    virtual void updateDiagnosticIfVisible() { }
    /// "Links found to http site": an https scan found insecure content. Answers true for "Yes",
    /// the person wants to see the http links; false without asking when the person switched the
    /// alert off in the preferences.
    virtual bool askToSeeRogueHttpLinks() { return false; }
    /// The first finished scan: help is offered a few seconds later.
    virtual void offerHelpLater() { }
};
