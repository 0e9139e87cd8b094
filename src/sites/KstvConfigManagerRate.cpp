// The request-rate and spelling-language role of the site manager.

#include "sites/KstvConfigManager.h"

#include "platform/Log.h"
#include "sites/KstvSettingsForm.h"
#include "sites/KstvSpellLanguages.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace {

// These names are the keys under which the form's controls are looked up. recalcRPM and
// recalcDelay also compare the sender with limitBox and threadsSlider, so a caller has to pass
// exactly these strings.
const QString threadsSlider = QStringLiteral("numberOfThreads");
const QString rpmField = QStringLiteral("maxRPM");
const QString limitBox = QStringLiteral("limitRPM");
const QString delayField = QStringLiteral("delayField");

// The shortest text that reads back as the same single-precision number ("0.36144578", "3").
QString floatText(float value)
{
    if (std::isinf(value))
        return QStringLiteral("inf");
    // The to_chars call adds no terminating zero, so the length comes from written.ptr. The
    // shortest form of a float fits well within 32 characters.
    char buffer[32];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, written.ptr - buffer);
}

// 60 divided by the whole number of requests per minute each slot may make, kept in single
// precision; no requests at all gives an endless delay.
float delayFor(qint64 requestsPerMinute, qint64 slots)
{
    // Whole-number division drops the remainder: 500 requests over 3 slots give 166, and so a
    // delay of 0.36144578. The caller must pass at least one slot.
    const qint64 quotient = requestsPerMinute / slots;
    // Ten requests over 12 slots give 0 here. The infinite result compares greater than 3, so
    // recalcDelay goes on lowering the slots.
    if (quotient == 0)
        return std::numeric_limits<float>::infinity();
    return float(60.0 / double(quotient));
}

}

// Derives the request rate from the delay, the reverse of recalcDelay. With 3 slots and a delay of
// 0.5 the rate is 3 * (60 / 0.5) = 360.
void KstvConfigManager::recalcRPM(const QString& sender)
{
    KstvSettingsForm& form = *m_form;
    const float delay = form.floatValue(delayField);
    // A delay this close to zero counts as none, which also keeps the division below away from
    // zero.
    if (delay > 0.00001f) {
        const int slots = form.sliderValue(threadsSlider);
        form.setOn(limitBox, true);
        form.setText(rpmField, QString::number(qint64(float(slots) * (60.0f / delay))));
        return;
    }
    // When the limit box itself is the sender, its state is the input and must stay as it is.
    if (sender != limitBox)
        form.setOn(limitBox, false);
    if (form.text(rpmField).isEmpty() || form.integerValue(rpmField) == 0)
        form.setText(rpmField, QStringLiteral("2000"));
}

void KstvConfigManager::recalcDelay(const QString& sender)
{
    KstvSettingsForm& form = *m_form;
    if (sender == threadsSlider)
        form.setText(QStringLiteral("numberOfThreadsDisplay"), QString::number(form.sliderValue(threadsSlider)));
    if (!form.isOn(limitBox)) {
        form.setText(delayField, QStringLiteral("0"));
        form.setText(rpmField, QStringLiteral("2000"));
        form.setEnabled(rpmField, false);
        return;
    }

    qint64 requestsPerMinute = form.integerValue(rpmField);
    // Zero and negative numbers land here too. The field is rewritten so that it shows the rate
    // the delay is based on.
    if (requestsPerMinute <= 9) {
        requestsPerMinute = 10;
        form.setText(rpmField, QStringLiteral("10"));
    }
    const int slider = form.sliderValue(threadsSlider);
    const int slots = slider >= 1 ? slider : 1;
    float delay = delayFor(requestsPerMinute, slots);

    // Fewer requests in flight keep the wait between two requests of one slot short; the number
    // is only ever lowered, in fixed steps, and never below 3.
    if (slots >= 4 && delay > 3.0f) {
        // With 300 requests and 20 slots the delay is 4, so the slots drop to 18 (3.75) and then
        // to 12 (2.4), where the loop leaves them alone.
        int lowered = slots;
        if (lowered >= 19) {
            lowered = 18;
            delay = delayFor(requestsPerMinute, lowered);
        }
        // The steps must stay in descending order, because each one tests the slots and delay left
        // by the one before.
        for (const auto& [atLeast, step] : { std::pair { 13, 12 }, std::pair { 9, 8 }, std::pair { 4, 3 } }) {
            if (lowered >= atLeast && delay > 3.0f) {
                lowered = step;
                delay = delayFor(requestsPerMinute, lowered);
            }
        }
        form.setSliderValue(threadsSlider, lowered);
        form.setText(QStringLiteral("numberOfThreadsDisplay"), QString::number(form.sliderValue(threadsSlider)));
    }
    form.setEnabled(rpmField, true);
    form.setText(delayField, floatText(delay));
}

// Identifiers without a display name are dropped, so a position in the result is no index into the
// identifiers.
QStringList KstvConfigManager::sortedArrayOfDisplayLanguages(const QStringList& identifiers) const
{
    QStringList names;
    for (const QString& identifier : identifiers) {
        const QString name = KstvSpellLanguages::displayName(identifier);
        if (!name.isEmpty())
            names << name;
    }
    std::sort(names.begin(), names.end(),
        [](const QString& one, const QString& other) { return QString::compare(one, other, Qt::CaseInsensitive) < 0; });
    return names;
}

// If two identifiers share a display name, the first available one is returned. An unknown name
// gives an empty string.
QString KstvConfigManager::identifierForLanguage(const QString& displayName) const
{
    for (const QString& identifier : m_languages->availableLanguages()) {
        if (KstvSpellLanguages::displayName(identifier) == displayName)
            return identifier;
    }
    return {};
}

void KstvConfigManager::populateLanguages()
{
    const QString languages = QStringLiteral("languages");
    m_form->setItems(languages, sortedArrayOfDisplayLanguages(m_languages->availableLanguages()));
    m_form->selectItemWithTitle(languages, KstvSpellLanguages::displayName(m_languages->language()));
}

void KstvConfigManager::newLanguageSelected()
{
    const int tag = m_form->selectedTag(QStringLiteral("languages"));
    if (tag < 0)
        return;
    // The tag is used as an index into the sorted names, so this list must be built in the same
    // way as in populateLanguages.
    const QStringList names = sortedArrayOfDisplayLanguages(m_languages->availableLanguages());
    if (tag >= names.size())
        return;
    const QString identifier = identifierForLanguage(names.at(tag));
    if (!m_languages->setLanguage(identifier))
        Log::line(0, QStringLiteral("unable to set language to %1").arg(identifier));
}
