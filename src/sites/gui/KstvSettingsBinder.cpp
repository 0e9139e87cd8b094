/*
 * Ties controls of a settings form to Qt widgets in both directions. makeWidget and makeMatrix
 * create a widget and pass it to bind, which records it under the control's name, connects it and
 * fills it from the form. After that, a person's edit is written to the form and then reported to
 * the action callback, while the form's changed signal leads to refresh, which updates the widget
 * with its signals blocked. That blocking keeps the two directions from setting each other off.
 */
#include "sites/gui/KstvSettingsBinder.h"

#include "sites/KstvSettingsForm.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>

namespace {

// Maps the form's number to Qt's states: 0 is off, 1 is on, and a value such as -1 or 2 shows as
// mixed.
Qt::CheckState checkStateFor(int state)
{
    if (state == 0)
        return Qt::Unchecked;
    // Only a state of exactly 1 is on; anything else shows as mixed so it is never mistaken for on.
    return state == 1 ? Qt::Checked : Qt::PartiallyChecked;
}

}

KstvSettingsBinder::KstvSettingsBinder(KstvSettingsForm& form, QObject* parent)
    : QObject(parent)
    , m_form(form)
{
    connect(&m_form, &KstvSettingsForm::changed, this, &KstvSettingsBinder::refresh);
}

QWidget* KstvSettingsBinder::makeWidget(const QString& control, QWidget* parent)
{
    QWidget* made = nullptr;
    switch (m_form.kind(control)) {
    case KstvSettingsForm::Kind::Checkbox:
        made = new QCheckBox(parent);
        break;
    case KstvSettingsForm::Kind::TextField:
        made = new QLineEdit(parent);
        break;
    case KstvSettingsForm::Kind::TextView: {
        auto* view = new QPlainTextEdit(parent);
        // Tab moves on to the next field, as in the rest of a form, instead of typing a tab
        // character.
        view->setTabChangesFocus(true);
        made = view;
        break;
    }
    case KstvSettingsForm::Kind::Slider:
        made = new QSlider(Qt::Horizontal, parent);
        break;
    case KstvSettingsForm::Kind::PopUp:
        made = new QComboBox(parent);
        break;
    case KstvSettingsForm::Kind::Matrix:
        // A matrix needs the tags and titles of its cells, which only makeMatrix is given, so
        // nothing is made or bound here.
        return nullptr;
    case KstvSettingsForm::Kind::View:
        made = new QWidget(parent);
        break;
    }
    bind(control, made);
    return made;
}

QWidget* KstvSettingsBinder::makeMatrix(const QString& control, const QList<Cell>& cells, QWidget* parent)
{
    auto* matrix = new QWidget(parent);
    auto* layout = new QHBoxLayout(matrix);
    layout->setContentsMargins(0, 0, 0, 0);
    // The group must stay a direct child of the matrix widget: connectWidget and refresh search
    // only direct children for it.
    auto* group = new QButtonGroup(matrix);
    group->setExclusive(true);
    for (const auto& [tag, title] : cells) {
        auto* cell = new QRadioButton(title, matrix);
        // The tag doubles as the button's ID, which clicks report and refresh looks up. It must
        // not be -1, as Qt would then assign an ID of its own.
        group->addButton(cell, tag);
        layout->addWidget(cell);
    }
    layout->addStretch(1);
    bind(control, matrix);
    return matrix;
}

void KstvSettingsBinder::bind(const QString& control, QWidget* widget)
{
    if (!widget)
        return;
    // The widget has to be recorded before refresh, which finds it by name. Binding a second
    // widget to the same control replaces the first, which then keeps its connections but is
    // refreshed no more.
    m_widgets.insert(control, widget);
    widget->setObjectName(control);
    connectWidget(control, widget);
    refresh(control);
}

QWidget* KstvSettingsBinder::widget(const QString& control) const { return m_widgets.value(control).data(); }

void KstvSettingsBinder::report(const QString& control)
{
    // The callback is optional. Callers update the form first, so the callback already finds the
    // new value there.
    if (m_action)
        m_action(control);
}

void KstvSettingsBinder::connectWidget(const QString& control, QWidget* widget)
{
    // The branches go by the widget's type, not the control's kind. The button group comes last,
    // as a matrix is a plain QWidget; one without a group stays unconnected.
    if (auto* box = qobject_cast<QCheckBox*>(widget)) {
        // `clicked` comes from a person (or `click()`), never from a programmatic setCheckState.
        connect(box, &QCheckBox::clicked, this, [this, control](bool checked) {
            m_form.setOn(control, checked);
            report(control);
        });
        return;
    }
    if (auto* field = qobject_cast<QLineEdit*>(widget)) {
        // The form follows each keystroke, but the callback waits until editing is finished.
        connect(field, &QLineEdit::textEdited, this,
            [this, control](const QString& text) { m_form.setText(control, text); });
        connect(field, &QLineEdit::editingFinished, this, [this, control, field] {
            // editingFinished also comes when nothing was typed. Clearing the modified flag means
            // that Enter followed by a loss of focus reports one edit once.
            if (field->isModified()) {
                field->setModified(false);
                report(control);
            }
        });
        return;
    }
    if (auto* view = qobject_cast<QPlainTextEdit*>(widget)) {
        // textChanged is emitted for programmatic changes too, so this relies on the signal
        // blocker in refresh. Unlike a line edit, a text view reports on each change.
        connect(view, &QPlainTextEdit::textChanged, this, [this, control, view] {
            m_form.setText(control, view->toPlainText());
            report(control);
        });
        return;
    }
    if (auto* slider = qobject_cast<QSlider*>(widget)) {
        connect(slider, &QSlider::valueChanged, this, [this, control](int value) {
            m_form.setSliderValue(control, value);
            report(control);
        });
        return;
    }
    if (auto* popUp = qobject_cast<QComboBox*>(widget)) {
        // activated comes only from a person's choice, so refilling the list in refresh does not
        // reach the form.
        connect(popUp, &QComboBox::activated, this, [this, control](int index) {
            m_form.selectItemAtIndex(control, index);
            report(control);
        });
        return;
    }
    if (auto* group = widget->findChild<QButtonGroup*>(QString(), Qt::FindDirectChildrenOnly)) {
        connect(group, &QButtonGroup::idClicked, this, [this, control](int tag) {
            m_form.selectCellWithTag(control, tag);
            report(control);
        });
    }
}

void KstvSettingsBinder::refresh(const QString& control)
{
    QWidget* widget = m_widgets.value(control).data();
    // The form may signal a control that has no widget here.
    if (!widget)
        return;
    // Every programmatic change below is silent: only a person's edit goes back to the form.
    const QSignalBlocker blocker(widget);
    widget->setEnabled(m_form.isEnabled(control));
    widget->setHidden(m_form.isHidden(control));

    switch (m_form.kind(control)) {
    case KstvSettingsForm::Kind::Checkbox:
        if (auto* box = qobject_cast<QCheckBox*>(widget)) {
            const Qt::CheckState state = checkStateFor(m_form.state(control));
            // In the mixed state a click turns the box on. With tristate off again for 0 and 1,
            // further clicks go just between off and on.
            box->setTristate(state == Qt::PartiallyChecked);
            box->setCheckState(state);
        }
        break;
    case KstvSettingsForm::Kind::TextField:
        if (auto* field = qobject_cast<QLineEdit*>(widget)) {
            // Setting the same text again would move the cursor of a field being typed in.
            if (field->text() != m_form.text(control))
                field->setText(m_form.text(control));
        }
        break;
    case KstvSettingsForm::Kind::TextView:
        if (auto* view = qobject_cast<QPlainTextEdit*>(widget)) {
            if (view->toPlainText() != m_form.text(control))
                view->setPlainText(m_form.text(control));
        }
        break;
    case KstvSettingsForm::Kind::Slider:
        if (auto* slider = qobject_cast<QSlider*>(widget)) {
            // The range goes first because setValue clamps to the current one: with Qt's default
            // of 0 to 99, a value of 150 would end up as 99 even if the form allows 200.
            slider->setRange(m_form.sliderMinimum(control), m_form.sliderMaximum(control));
            slider->setValue(m_form.sliderValue(control));
        }
        break;
    case KstvSettingsForm::Kind::PopUp:
        if (auto* popUp = qobject_cast<QComboBox*>(widget)) {
            const QStringList items = m_form.items(control);
            QStringList shown;
            for (int index = 0; index < popUp->count(); ++index)
                shown << popUp->itemText(index);
            // The list is rebuilt only when its titles differ, as clearing it also drops the
            // current item.
            if (shown != items) {
                popUp->clear();
                popUp->addItems(items);
            }
            const QString selected = m_form.selectedTitle(control);
            // An empty title, or one not among the items, gives -1, which shows no selection. With
            // items A and B, a selected B gives 1.
            popUp->setCurrentIndex(selected.isEmpty() ? -1 : int(items.indexOf(selected)));
        }
        break;
    case KstvSettingsForm::Kind::Matrix:
        if (auto* group = widget->findChild<QButtonGroup*>(QString(), Qt::FindDirectChildrenOnly)) {
            // The group is an object of its own, so the blocker on the widget does not silence it.
            const QSignalBlocker groupBlocker(group);
            QAbstractButton* cell = group->button(m_form.selectedTag(control));
            if (cell) {
                cell->setChecked(true);
            } else if (QAbstractButton* checked = group->checkedButton()) {
                // No cell of that tag: show none selected rather than a stale choice.
                group->setExclusive(false);
                // An exclusive group will not let its checked button be unchecked, hence the
                // switch to non-exclusive around this call.
                checked->setChecked(false);
                group->setExclusive(true);
            }
        }
        break;
    case KstvSettingsForm::Kind::View:
        break;
    }
}

void KstvSettingsBinder::refreshAll()
{
    // refresh only reads m_widgets, which this running iterator depends on.
    for (auto it = m_widgets.cbegin(); it != m_widgets.cend(); ++it)
        refresh(it.key());
}

#include "moc_KstvSettingsBinder.cpp"
