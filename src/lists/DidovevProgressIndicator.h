#pragma once

#include <QString>

/// The small progress window of long operations. Widgets implement it; headless code uses
/// HeadlessProgressIndicator.
class DidovevProgressIndicator {
public:
    virtual ~DidovevProgressIndicator() = default;

    virtual void setMaxValue(double maxValue) = 0;
    virtual void setValue(double value) = 0;
    /// The text above the bar.
    virtual void setLabelText(const QString& text) = 0;
    /// Centres the window and brings it to the front.
    virtual void show() = 0;
    virtual void hide() = 0;
};
