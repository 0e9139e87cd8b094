#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

/// The settings form of one site window as plain values: one entry per control (checkbox, text
/// field, text view, slider, pop-up, matrix of cells, or a view that can only be hidden).
/// The crawl reads a control at the moment it needs the setting, so an edit takes effect at once;
/// widgets bind to `changed` and write through the setters.
class KstvSettingsForm : public QObject {
    Q_OBJECT
public:
    enum class Kind { Checkbox, TextField, TextView, Slider, PopUp, Matrix, View };

    explicit KstvSettingsForm(QObject* parent = nullptr);

    bool hasControl(const QString& name) const;
    Kind kind(const QString& name) const;
    QStringList controlNames() const;

    /// Checkbox state as the control holds it (0 off, 1 on, anything else "mixed").
    int state(const QString& name) const;
    /// On only when the state is exactly 1.
    bool isOn(const QString& name) const;
    void setState(const QString& name, int state);
    void setOn(const QString& name, bool on) { setState(name, on ? 1 : 0); }

    /// Text of a text field or text view ("" for other kinds).
    QString text(const QString& name) const;
    void setText(const QString& name, const QString& text);
    /// The leading whole number of the text (as a user would read "12 " or "30s"); 0 when none.
    qint64 integerValue(const QString& name) const;
    /// The leading decimal number of the text; 0 when none.
    double doubleValue(const QString& name) const;
    float floatValue(const QString& name) const { return float(doubleValue(name)); }

    /// Slider value, always inside the slider's range.
    int sliderValue(const QString& name) const;
    /// Clamps into [minimum, maximum].
    void setSliderValue(const QString& name, int value);
    int sliderMinimum(const QString& name) const;
    int sliderMaximum(const QString& name) const;

    /// Pop-up items (titles); an item's tag is its index unless set otherwise.
    QStringList items(const QString& name) const;
    void setItems(const QString& name, const QStringList& titles);
    /// Selects the first item of that title; false (selection unchanged) when there is none.
    bool selectItemWithTitle(const QString& name, const QString& title);
    /// -1 clears the selection.
    void selectItemAtIndex(const QString& name, int index);
    /// Title of the selected item; "" when nothing is selected.
    QString selectedTitle(const QString& name) const;
    /// Tag of the selected pop-up item or matrix cell; -1 when nothing is selected.
    int selectedTag(const QString& name) const;
    /// Matrix: selects the cell of that tag.
    void selectCellWithTag(const QString& name, int tag);

    bool isEnabled(const QString& name) const;
    void setEnabled(const QString& name, bool enabled);
    bool isHidden(const QString& name) const;
    void setHidden(const QString& name, bool hidden);

    /// Adds a control (the layout decides which exist; the constructor adds every one the sites
    /// code names).
    void addControl(const QString& name, Kind kind);
    void setSliderRange(const QString& name, int minimum, int maximum);

    /// Changes with every change of the form (a value, a selection, items, a flag, a slider's
    /// range, a control added). No two states of any two forms of the process share a number, so
    /// a reader may keep what it read with the form's address and this number.
    quint64 revision() const { return m_revision; }

    /// Slider range of `numberOfThreads`: holds 12 for a new site and 3, 8, 18 that the request
    /// rate sets.
    static constexpr int threadsMinimum = 1;
    static constexpr int threadsMaximum = 100;

    /// The leading whole number of a text: white space, an optional sign, digits ("30s" -> 30,
    /// "12.9" -> 12, "x" -> 0).
    static qint64 leadingInteger(const QString& text);
    /// The leading decimal number of a text ("0.5s" -> 0.5, "x" -> 0).
    static double leadingDouble(const QString& text);

Q_SIGNALS:
    /// A control's value, selection, items, enabled or hidden flag changed.
    void changed(const QString& control);

private:
    struct Control {
        Kind kind = Kind::View;
        int state = 0;
        QString text;
        int value = 0;
        int minimum = 0;
        int maximum = 0;
        QStringList items;
        int selected = -1;
        bool enabled = true;
        bool hidden = false;
    };

    /// A new revision, with no signal (the form's own bookkeeping).
    void noteChange();
    /// A new revision, then `changed`.
    void controlChanged(const QString& controlName);

    const Control* find(const QString& name) const;
    Control* find(const QString& name);

    QHash<QString, Control> m_controls;
    quint64 m_revision = 0;
};
