#pragma once

#include "model/MainPane.h"
#include "sites/KstvSiteManagerUi.h"
#include "views/window/controls/KstvHelpOfferPanel.h"
#include "views/window/core/KstvWebPages.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <optional>

class Defaults;
class QRecursiveMutex;
class QWidget;

/// The window's advice: the help offer once after the first finished scan, the alert about http
/// links on an https site, the authentication warning, and the help book and web pages it opens
/// in the desktop's browser.
class WindowAdvice final : public QObject {
    Q_OBJECT
public:
    struct Services {
        Defaults* defaults = nullptr;
        /// Held while a default is written (the sites collection's lock).
        QRecursiveMutex* defaultsLock = nullptr;
        QWidget* window = nullptr;
        /// Runs an alert; answers the index of the button chosen.
        std::function<int(const KstvAlert&)> runAlert;
        /// The main pane in view, for the help page of that pane.
        std::function<std::optional<MainPane>()> paneInView;
        /// Shows the insecure-content results.
        std::function<void()> showInsecureContent;
    };

    static constexpr int helpOfferDelayMs = 5000;

    explicit WindowAdvice(Services services, QObject* parent = nullptr);
    ~WindowAdvice() override;

    /// The folders searched for the help book (by default beside the program and in the data
    /// folders).
    void setHelpFolders(const QStringList& folders) { m_helpFolders = folders; }

    /// "Links found to http site"; answers true for "Yes", after which the insecure content shows.
    bool alertToRogueHttp();
    /// Offers help `helpOfferDelayMs` from now, unless an offer is already waiting.
    void offerHelpLater();
    bool isHelpOfferPending() const { return m_helpTimer.isActive(); }
    /// Remembers that help was offered, then shows the offer.
    void offerHelp();
    KstvHelpOfferPanel* helpOfferPanel() const { return m_panel; }

    /// The action of the attempt-authentication checkbox: switching it on warns first; answers
    /// whether it stays on.
    bool handleAuthenticationButton(bool on);

    /// "Support contract": "Find out more" opens the support-contract page.
    void showServicePlaceholderPanel();
    /// The help book's page of the pane in view, or the support page without a book.
    void visitHelp();
    void visitHelpPDF();
    void visit(KstvWebPages::Page page);
    /// Opens an address in the desktop's browser; says where it is when none starts.
    void open(const QUrl& url);

private:
    Services m_services;
    QStringList m_helpFolders;
    QTimer m_helpTimer;
    QPointer<KstvHelpOfferPanel> m_panel;
};
