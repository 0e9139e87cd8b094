#pragma once

#include "platform/Notifications.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <atomic>

class ColumnChooserButton;
class KstvInspectors;
class KstvOccurrencesTableModel;
class KstvUrl;
class QDialog;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableView;
class QTableWidget;
class UrlColumnFitter;

/// The link inspector: everything known about one URL record of a scan (its address, status,
/// redirect target and chain, response time and time stamp) and every link to it, with the page
/// that carries each. From here the user rechecks the URL, visits it or a page linking to it,
/// shows the route to a link, marks the URL as fixed, copies the redirect chain and steps to the
/// next bad link.
///
/// A window of the site window, released when closed. It follows "KstvUrlStatusUpdated" from any
/// sender while it lives: whenever any recheck answers, it shows its own record's status again.
class KstvLinkInspectorWindowController final : public QWidget {
    Q_OBJECT
public:
    KstvLinkInspectorWindowController(KstvInspectors& inspectors, KstvUrl* record, QWidget* parent = nullptr);
    ~KstvLinkInspectorWindowController() override;

    /// Inspectors alive in the process (tests count them).
    static int liveCount() { return s_live.load(); }

    KstvUrl* lcurl() const { return m_lcurl; }
    /// The chosen occurrence as a position in the record's inbound list; -1 for none.
    int lastClickedOnPage() const { return m_lastClickedOnPage; }
    void setLastClickedOnPage(int position) { m_lastClickedOnPage = position; }

    // The window's actions.
    void recheck();
    /// Shows the record's status, redirect target and (when measured) response time again.
    void shouldUpdateStatus();
    void visitLink();
    void visitOnPage();
    void locate();
    void highlight();
    void markAsFixedMenuItem();
    void showRedirectWindow();
    void redirectWindowDone();
    void copyRedirTableToClipboard();
    /// Copies the selected occurrences (all when none is selected) in table order.
    void copyOccurrencesToClipboard();
    /// Detaches the recheck spinner before the window closes for the next bad link.
    void prepareForWindowClose();
    /// Chooses the occurrence shown in `row` (table order) and visits its page.
    void doubleClickRow(int row);

    // Parts, for tests and for the window's owner.
    QLineEdit* linkUrlField() const { return m_linkUrl; }
    QLineEdit* statusField() const { return m_status; }
    QLineEdit* redirField() const { return m_redir; }
    QLineEdit* responseTimeField() const { return m_responseTime; }
    QLineEdit* timeStampField() const { return m_timeStamp; }
    QPushButton* redirectButton() const { return m_redirectButton; }
    QPushButton* nextBadLinkButton() const { return m_nextBadLinkButton; }
    QProgressBar* recheckingIndicator() const { return m_spinner; }
    QTableView* occurrencesTable() const { return m_onPage; }
    KstvOccurrencesTableModel* occurrencesModel() const { return m_occurrences; }
    /// The occurrences table's "Columns" pull-down; its choice is kept under
    /// "LinkInspectorColumns".
    ColumnChooserButton* columnChooser() const { return m_columnChooser; }
    /// Null until the redirect chain was first shown.
    QTableWidget* redirectTable() const { return m_redirectTable; }
    /// The recheck started last (0 before the first).
    quint64 recheckId() const { return m_recheck; }

    /// Wide enough for the occurrences table's columns as they open, within the screen.
    QSize sizeHint() const override;

private:
    void buildWindow();
    void windowDidLoad();
    void fillRedirectTable();
    void animateSpinner(bool on);
    void selectionChanged();

    static inline std::atomic<int> s_live { 0 };

    KstvInspectors& m_inspectors;
    KstvUrl* m_lcurl;
    int m_lastClickedOnPage = -1;
    quint64 m_recheck = 0;
    Notifications::ObserverId m_statusObserver = 0;

    QLineEdit* m_linkUrl = nullptr;
    QLineEdit* m_status = nullptr;
    QLineEdit* m_redir = nullptr;
    QLineEdit* m_responseTime = nullptr;
    QLineEdit* m_timeStamp = nullptr;
    QPushButton* m_redirectButton = nullptr;
    QPushButton* m_nextBadLinkButton = nullptr;
    QProgressBar* m_spinner = nullptr;
    QTableView* m_onPage = nullptr;
    KstvOccurrencesTableModel* m_occurrences = nullptr;
    ColumnChooserButton* m_columnChooser = nullptr;
    UrlColumnFitter* m_pageColumnFitter = nullptr;
    QPointer<QDialog> m_redirectWindow;
    QTableWidget* m_redirectTable = nullptr;
    UrlColumnFitter* m_redirectColumnFitter = nullptr;
};
