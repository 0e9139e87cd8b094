#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

class KstvSettingsForm;
class QWidget;

/// Keeps widgets and the controls of a `KstvSettingsForm` equal both ways: a person's edit is
/// written into the form and then reported through the action; a change of the form (a site
/// shown, a value derived by the site manager) is copied into the widget without being reported
/// back, so no edit loops.
///
/// Widgets by kind: checkbox -> QCheckBox, text field -> QLineEdit, text view -> QPlainTextEdit,
/// slider -> QSlider, pop-up -> QComboBox, matrix -> a group of radio buttons whose ids are the
/// cell tags, view -> any widget whose visibility follows the form's hidden flag.
class KstvSettingsBinder final : public QObject {
    Q_OBJECT
public:
    /// Called after a person's edit has been written into the form; text fields report when
    /// editing finishes, other kinds at each change.
    using Action = std::function<void(const QString& control)>;
    /// One cell of a matrix: its tag and its title (already localised).
    using Cell = std::pair<int, QString>;

    explicit KstvSettingsBinder(KstvSettingsForm& form, QObject* parent = nullptr);

    void setAction(Action action) { m_action = std::move(action); }

    /// Makes the widget that suits the control's kind (a matrix without cells gets none) and
    /// binds it; the caller places it in a layout.
    QWidget* makeWidget(const QString& control, QWidget* parent = nullptr);
    QWidget* makeMatrix(const QString& control, const QList<Cell>& cells, QWidget* parent = nullptr);
    /// Binds an existing widget (a container for a view control, or a widget made elsewhere).
    void bind(const QString& control, QWidget* widget);

    /// The widget bound to a control; null when none is.
    QWidget* widget(const QString& control) const;
    QStringList boundControls() const { return m_widgets.keys(); }

    /// Copies the form's state of a control into its widget.
    void refresh(const QString& control);
    void refreshAll();

private:
    void connectWidget(const QString& control, QWidget* widget);
    void report(const QString& control);

    KstvSettingsForm& m_form;
    QHash<QString, QPointer<QWidget>> m_widgets;
    Action m_action;
};
