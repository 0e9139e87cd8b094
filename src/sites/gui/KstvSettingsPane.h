#pragma once

#include <QHash>
#include <QPointer>
#include <QString>
#include <QToolButton>
#include <QWidget>

class KstvConfigManager;
class KstvRulesSitemapModel;
class KstvRulesTableModel;
class KstvSettingsBinder;
class Manual;
class QLabel;
class QTabWidget;
class QTableView;

/// The settings pane of a site window: every control of the current site's settings form, in
/// sections (scan, rules, URLs, authentication, spelling, sitemap, end of scan, schedule, orphan
/// check), each with a help button where a help topic exists, plus the rule and sitemap-rule
/// tables. Widgets only mirror the form; the site manager keeps the logic.
class KstvSettingsPane final : public QWidget {
    Q_OBJECT
public:
    /// `manual` shows the help popovers (one at a time for the whole window); the pane makes its
    /// own when given none.
    explicit KstvSettingsPane(KstvConfigManager& manager, Manual* manual = nullptr, QWidget* parent = nullptr);
    ~KstvSettingsPane() override;

    /// The widget showing a control of the form; null for a name the pane does not show.
    QWidget* controlWidget(const QString& control) const;
    /// The help button of a help action ("threads", "robots"...); null when the pane has none.
    QToolButton* helpButton(const QString& action) const { return m_helpButtons.value(action).data(); }
    QStringList helpActions() const { return m_helpButtons.keys(); }
    Manual& manual() const { return *m_manual; }
    QTabWidget* sections() const { return m_sections; }
    QTableView* rulesTable() const { return m_rulesTable; }
    QTableView* sitemapRulesTable() const { return m_sitemapRulesTable; }

    /// What the site manager does after a person changed a control: the request-rate controls
    /// recalculate, the language pop-up applies its language, the archive option applies, and
    /// every control but the rules window's own is handled by `handleControl`.
    static void controlAction(KstvConfigManager& manager, const QString& control);
    /// What the last refused keystroke in a number field was told; "" before any.
    QString inputProblem() const { return m_inputProblem; }

public Q_SLOTS:
    /// The rule lists changed (the window's `rulesChanged`): both tables reload.
    void reloadRules();
    /// Says where passwords are kept when no keyring keeps them.
    void updatePasswordFileNote();

private:
    QWidget* buildScanSection();
    QWidget* buildRulesSection();
    QWidget* buildUrlsSection();
    QWidget* buildAuthenticationSection();
    QWidget* buildSpellingSection();
    QWidget* buildSitemapSection();
    QWidget* buildEndOfScanSection();
    QWidget* buildScheduleSection();
    QWidget* buildOrphanSection();
    QToolButton* makeHelpButton(const QString& action, QWidget* parent);
    void addSection(QWidget* content, const QString& title);
    void updateRulesScopeWidth();
    void guardNumberFields();

    KstvConfigManager& m_manager;
    KstvSettingsBinder* m_binder = nullptr;
    Manual* m_manual = nullptr;
    QTabWidget* m_sections = nullptr;
    KstvRulesTableModel* m_rulesModel = nullptr;
    KstvRulesSitemapModel* m_sitemapRulesModel = nullptr;
    QTableView* m_rulesTable = nullptr;
    QTableView* m_sitemapRulesTable = nullptr;
    QHash<QString, QPointer<QToolButton>> m_helpButtons;
    QLabel* m_passwordFileNote = nullptr;
    QString m_inputProblem;
};
