#pragma once

#include "lists/DidovevProgressIndicator.h"

/// A progress window without a window: it only remembers what it was told, so exports run the
/// same with and without a display.
class HeadlessProgressIndicator : public DidovevProgressIndicator {
public:
    void setMaxValue(double maxValue) override { m_maxValue = maxValue; }
    void setValue(double value) override { m_value = value; }
    void setLabelText(const QString& text) override { m_labelText = text; }
    void show() override { m_shown = true; }
    void hide() override { m_shown = false; }

    double maxValue() const { return m_maxValue; }
    double value() const { return m_value; }
    const QString& labelText() const { return m_labelText; }
    bool isShown() const { return m_shown; }

private:
    double m_maxValue = 100;
    double m_value = 0;
    QString m_labelText;
    bool m_shown = false;
};
