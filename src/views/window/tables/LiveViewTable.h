#pragma once

#include <QTreeView>

#include <functional>

class LiveViewModel;
class ModelSettingsBinding;
class QMenu;
class QUrl;
class qbDataSource;

/// The live-view table of the scanning pane, with Copy URL and Visit URL for its selected row.
class LiveViewTable final : public QTreeView {
    Q_OBJECT
public:
    LiveViewTable(qbDataSource& records, std::function<bool()> isOn, const ModelSettingsBinding& display,
        QWidget* parent = nullptr);
    /// `records` answers the current scan's list each time.
    LiveViewTable(std::function<qbDataSource&()> records, std::function<bool()> isOn,
        const ModelSettingsBinding& display, QWidget* parent = nullptr);

    LiveViewModel* liveModel() const { return m_model; }
    /// Opens web addresses (tests); by default the desktop's browser.
    void setUrlOpener(std::function<void(const QUrl&)> opener) { m_openUrl = std::move(opener); }

    /// The URL of the selected row; empty with none selected.
    QString selectedUrl() const;
    /// Puts the selected row's URL on the clipboard (an empty text with none selected).
    void copyUrl();
    /// Opens the selected row's URL; nothing with none selected or no valid URL.
    void visitUrl();

private:
    LiveViewModel* m_model = nullptr;
    QMenu* m_menu = nullptr;
    std::function<void(const QUrl&)> m_openUrl;
};
