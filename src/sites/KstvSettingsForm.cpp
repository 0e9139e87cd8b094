/*
 * Keeps the values of the settings controls by name, independent of any real widgets. Setters look
 * the control up, return early when nothing would change, and otherwise store the value, take a
 * new revision number and emit a signal. Getters answer with a neutral value for an unknown name,
 * and the lookup logs it. Typed text is stored as it stands and read as a number only on request,
 * from its leading part.
 */
#include "sites/KstvSettingsForm.h"

#include "platform/Log.h"
#include "sites/KstvSiteKeys.h"

#include <algorithm>
#include <atomic>
#include <limits>

namespace {

QString name(const char* latin1) { return QString::fromLatin1(latin1); }

// Digits, optional sign and leading white space, as a person reads a number typed into a field.
qsizetype scanNumber(const QString& text, bool allowFraction)
{
    // Leading white space is passed over but not counted in the result, so callers must find the
    // same start themselves.
    qsizetype index = 0;
    while (index < text.size() && text.at(index).isSpace())
        ++index;
    const qsizetype start = index;
    if (index < text.size() && (text.at(index) == QLatin1Char('+') || text.at(index) == QLatin1Char('-')))
        ++index;
    bool sawDigit = false;
    // isDigit also accepts digits of other scripts; the limit of 128 keeps to 0 to 9, which the
    // later conversion can read.
    while (index < text.size() && text.at(index).isDigit() && text.at(index).unicode() < 128) {
        ++index;
        sawDigit = true;
    }
    // Digits may stand on either side of the point: "5." and ".5" both have length 2, while a lone
    // "." has no digit and counts as no number.
    if (allowFraction && index < text.size() && text.at(index) == QLatin1Char('.')) {
        ++index;
        while (index < text.size() && text.at(index).isDigit() && text.at(index).unicode() < 128) {
            ++index;
            sawDigit = true;
        }
    }
    // For "  -12px" the scan starts at 2 and stops at 5, giving 3. A sign without digits gives 0.
    return sawDigit ? index - start : 0;
}

}

KstvSettingsForm::KstvSettingsForm(QObject* parent)
    : QObject(parent)
{
    // The controls that map straight to site keys come from the shared tables, so a new table
    // entry gets its control here without further code.
    for (const auto& entry : KstvSiteKeys::checkboxes)
        addControl(name(entry.control), Kind::Checkbox);
    for (const auto& entry : KstvSiteKeys::texts)
        addControl(name(entry.control), Kind::TextField);
    for (const auto& entry : KstvSiteKeys::textViews)
        addControl(name(entry.control), Kind::TextView);
    for (const auto& entry : KstvSiteKeys::passwords)
        addControl(name(entry.control), Kind::TextField);
    for (const auto& entry : KstvSiteKeys::matrices)
        addControl(name(entry.control), Kind::Matrix);

    addControl(QStringLiteral("numberOfThreads"), Kind::Slider);
    // The range needs an existing control, so it follows the addition; it also moves the starting
    // value inside the limits.
    setSliderRange(QStringLiteral("numberOfThreads"), threadsMinimum, threadsMaximum);
    for (const char* field :
        { "numberOfThreadsDisplay", "timeoutField", "delayField", "maxRPM", "linksLimitField", "levelsLimitField",
            "occurrencesLimitField", "onFinishSitemapFilepath", "onFinishSitemapFTPServer", "blacklistRulesTextField" })
        addControl(name(field), Kind::TextField);
    for (const char* box : { "limitRPM", "limitOccurrencesCheckbox", "dontDisplayArchiveDialogButton" })
        addControl(name(box), Kind::Checkbox);
    addControl(QStringLiteral("languages"), Kind::PopUp);
    addControl(QStringLiteral("scheduleCalendarIntervalWeekday"), Kind::PopUp);
    // No weekday is selected after this, since setting items clears the selection; the two rule
    // pop-ups below select their first item explicitly.
    setItems(QStringLiteral("scheduleCalendarIntervalWeekday"), KstvSiteKeys::weekdays());
    // Tags are the item indexes: 0 ignore, 1 do not check, 2 do not follow, 3 only follow.
    addControl(QStringLiteral("blacklistRulesRuleButton"), Kind::PopUp);
    setItems(QStringLiteral("blacklistRulesRuleButton"),
        { QStringLiteral("Ignore"), QStringLiteral("Do not check"), QStringLiteral("Do not follow"),
            QStringLiteral("Only follow") });
    selectItemAtIndex(QStringLiteral("blacklistRulesRuleButton"), 0);
    // 0 contains, 1 does not contain.
    addControl(QStringLiteral("blacklistRulesContainsButton"), Kind::PopUp);
    setItems(QStringLiteral("blacklistRulesContainsButton"),
        { QStringLiteral("contains"), QStringLiteral("doesn't contain") });
    selectItemAtIndex(QStringLiteral("blacklistRulesContainsButton"), 0);
    for (const char* view : { "scheduleDayOfMonthView", "scheduleDayOfWeekView", "scheduleTimeView" })
        addControl(name(view), Kind::View);
}

// Adding a name that already exists replaces that control with a fresh one, dropping its value and
// items. The revision advances, but no signal is emitted.
void KstvSettingsForm::addControl(const QString& controlName, Kind kind)
{
    Control control;
    control.kind = kind;
    m_controls.insert(controlName, control);
    noteChange();
}

void KstvSettingsForm::setSliderRange(const QString& controlName, int minimum, int maximum)
{
    if (Control* control = find(controlName)) {
        control->minimum = minimum;
        control->maximum = maximum;
        // A value outside the new limits is moved to the nearest one. This takes a new revision
        // without emitting a signal, unlike a change made through the value setter. The minimum
        // must not exceed the maximum.
        control->value = std::clamp(control->value, minimum, maximum);
        noteChange();
    }
}

void KstvSettingsForm::controlChanged(const QString& controlName)
{
    // The revision moves first, so a handler of the signal already sees the new number.
    noteChange();
    Q_EMIT changed(controlName);
}

void KstvSettingsForm::noteChange()
{
    // One counter for every form of the process, so no two states of any two forms share a
    // number, even when one form takes the place of another at the same address.
    static std::atomic<quint64> counter { 0 };
    // fetch_add returns the old count, so adding 1 makes the first revision 1. Relaxed ordering is
    // enough because only the uniqueness of the number matters, not the order of other memory
    // writes.
    m_revision = counter.fetch_add(1, std::memory_order_relaxed) + 1;
}

// The one place where reading an unknown name is noticed: it logs and returns null, and each
// getter then supplies its own fallback.
const KstvSettingsForm::Control* KstvSettingsForm::find(const QString& controlName) const
{
    const auto found = m_controls.constFind(controlName);
    if (found != m_controls.constEnd())
        return &*found;
    Log::line(0, QStringLiteral("settings form has no control named %1").arg(controlName));
    return nullptr;
}

// Gives setters access to the stored control itself, so they must record the change afterwards.
KstvSettingsForm::Control* KstvSettingsForm::find(const QString& controlName)
{
    const auto found = m_controls.find(controlName);
    if (found != m_controls.end())
        return &*found;
    Log::line(0, QStringLiteral("settings form has no control named %1").arg(controlName));
    return nullptr;
}

bool KstvSettingsForm::hasControl(const QString& controlName) const { return m_controls.contains(controlName); }

KstvSettingsForm::Kind KstvSettingsForm::kind(const QString& controlName) const
{
    const Control* control = find(controlName);
    // An unknown name reads as a plain view; use hasControl to tell the two apart, which also
    // avoids the log line.
    return control ? control->kind : Kind::View;
}

QStringList KstvSettingsForm::controlNames() const { return m_controls.keys(); }

int KstvSettingsForm::state(const QString& controlName) const
{
    const Control* control = find(controlName);
    return control ? control->state : 0;
}

// Only state 1 counts as on; 0 and any other value, such as -1, read as off.
bool KstvSettingsForm::isOn(const QString& controlName) const { return state(controlName) == 1; }

void KstvSettingsForm::setState(const QString& controlName, int newState)
{
    Control* control = find(controlName);
    // Setting the same state again emits nothing, which also stops a handler that writes the value
    // back from looping.
    if (!control || control->state == newState)
        return;
    control->state = newState;
    controlChanged(controlName);
}

QString KstvSettingsForm::text(const QString& controlName) const
{
    const Control* control = find(controlName);
    return control ? control->text : QString();
}

void KstvSettingsForm::setText(const QString& controlName, const QString& newText)
{
    Control* control = find(controlName);
    // The comparison is exact, so a change of case or white space alone counts as a change.
    if (!control || control->text == newText)
        return;
    control->text = newText;
    controlChanged(controlName);
}

qint64 KstvSettingsForm::leadingInteger(const QString& text)
{
    // The start is found again here because the scan returns only a length. For " 42 pages" the
    // start is 1 and the length 2, so the value is 42.
    qsizetype start = 0;
    while (start < text.size() && text.at(start).isSpace())
        ++start;
    const qsizetype length = scanNumber(text, false);
    // Empty text, or text that does not begin with a number, reads as 0, the same as a typed 0.
    if (length == 0)
        return 0;
    bool ok = false;
    const qint64 value = QStringView(text).mid(start, length).toLongLong(&ok);
    if (ok)
        return value;
    // Too many digits for 64 bits: saturate the way the sign says.
    return text.at(start) == QLatin1Char('-') ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
}

double KstvSettingsForm::leadingDouble(const QString& text)
{
    qsizetype start = 0;
    while (start < text.size() && text.at(start).isSpace())
        ++start;
    // The fraction is allowed here, so "2.5s" gives 2.5, where the integer reading stops at the
    // point and gives 2. An exponent is not read: "1e3" gives 1.
    const qsizetype length = scanNumber(text, true);
    if (length == 0)
        return 0.0;
    return QStringView(text).mid(start, length).toDouble();
}

// The number is worked out from the text at each call, so it cannot fall out of step with the
// field.
qint64 KstvSettingsForm::integerValue(const QString& controlName) const { return leadingInteger(text(controlName)); }

double KstvSettingsForm::doubleValue(const QString& controlName) const { return leadingDouble(text(controlName)); }

int KstvSettingsForm::sliderValue(const QString& controlName) const
{
    const Control* control = find(controlName);
    return control ? control->value : 0;
}

void KstvSettingsForm::setSliderValue(const QString& controlName, int value)
{
    Control* control = find(controlName);
    if (!control)
        return;
    // Clamping comes before the comparison, so asking for more than the maximum while already at
    // the maximum changes nothing and emits nothing.
    value = std::clamp(value, control->minimum, control->maximum);
    if (control->value == value)
        return;
    control->value = value;
    controlChanged(controlName);
}

int KstvSettingsForm::sliderMinimum(const QString& controlName) const
{
    const Control* control = find(controlName);
    return control ? control->minimum : 0;
}

int KstvSettingsForm::sliderMaximum(const QString& controlName) const
{
    const Control* control = find(controlName);
    return control ? control->maximum : 0;
}

QStringList KstvSettingsForm::items(const QString& controlName) const
{
    const Control* control = find(controlName);
    return control ? control->items : QStringList();
}

void KstvSettingsForm::setItems(const QString& controlName, const QStringList& titles)
{
    Control* control = find(controlName);
    if (!control)
        return;
    // There is no check for equal titles: setting the same list again still clears the selection
    // and emits the signal. Callers that want to keep a choice must select it again.
    control->items = titles;
    control->selected = -1;
    controlChanged(controlName);
}

bool KstvSettingsForm::selectItemWithTitle(const QString& controlName, const QString& title)
{
    const Control* control = find(controlName);
    if (!control)
        return false;
    // With duplicate titles the first match is taken. A title that is not in the list leaves the
    // selection as it was.
    const int index = int(control->items.indexOf(title));
    if (index < 0)
        return false;
    selectItemAtIndex(controlName, index);
    // True means the title was found, even when it was already selected and no signal was emitted.
    return true;
}

void KstvSettingsForm::selectItemAtIndex(const QString& controlName, int index)
{
    Control* control = find(controlName);
    if (!control)
        return;
    // For a pop-up with 4 items, 4 or more becomes -1, meaning nothing selected. Other kinds, such
    // as a matrix, have no upper limit here, because their number is a tag rather than a place in
    // the items.
    if (index < -1 || (control->kind == Kind::PopUp && index >= control->items.size()))
        index = -1;
    if (control->selected == index)
        return;
    control->selected = index;
    controlChanged(controlName);
}

QString KstvSettingsForm::selectedTitle(const QString& controlName) const
{
    const Control* control = find(controlName);
    // The upper check matters for a matrix, whose tag may be set while its item list is empty; it
    // then has no title.
    if (!control || control->selected < 0 || control->selected >= control->items.size())
        return {};
    return control->items.at(control->selected);
}

int KstvSettingsForm::selectedTag(const QString& controlName) const
{
    const Control* control = find(controlName);
    // For a pop-up this is the item index, for a matrix the cell's tag; -1 means no selection or
    // an unknown name.
    return control ? control->selected : -1;
}

// Matrix tags share the selection field with pop-up indexes, so both go through the same change
// handling.
void KstvSettingsForm::selectCellWithTag(const QString& controlName, int tag) { selectItemAtIndex(controlName, tag); }

bool KstvSettingsForm::isEnabled(const QString& controlName) const
{
    const Control* control = find(controlName);
    // An unknown control reads as disabled.
    return control && control->enabled;
}

void KstvSettingsForm::setEnabled(const QString& controlName, bool enabled)
{
    Control* control = find(controlName);
    if (!control || control->enabled == enabled)
        return;
    control->enabled = enabled;
    // Enabling counts as a change like any value, so it too moves the revision and emits the
    // signal.
    controlChanged(controlName);
}

bool KstvSettingsForm::isHidden(const QString& controlName) const
{
    const Control* control = find(controlName);
    // An unknown control reads as not hidden, so this alone does not prove that it exists.
    return control && control->hidden;
}

void KstvSettingsForm::setHidden(const QString& controlName, bool hidden)
{
    Control* control = find(controlName);
    if (!control || control->hidden == hidden)
        return;
    // Hiding leaves the control's value and selection in place, so they are still there when it is
    // shown again.
    control->hidden = hidden;
    controlChanged(controlName);
}

#include "moc_KstvSettingsForm.cpp"
