#pragma once

#include "views/window/core/KstvSplitLimits.h"

#include <QSplitter>

/// A horizontal split view whose divider stays within the window's limits for its kind: the
/// first pane's width is kept between the range's minimum and maximum as the view is resized.
class LimitedSplitter final : public QSplitter {
    Q_OBJECT
public:
    explicit LimitedSplitter(KstvSplitLimits::Split kind, QWidget* parent = nullptr);

    KstvSplitLimits::Split kind() const { return m_kind; }
    /// The divider's range at the current width.
    KstvSplitLimits::Range limits() const { return KstvSplitLimits::range(m_kind, width()); }
    /// Puts the divider at `position`, within the limits.
    void moveDivider(int position);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void childEvent(QChildEvent* event) override;

private:
    void applyLimits();

    KstvSplitLimits::Split m_kind;
};
