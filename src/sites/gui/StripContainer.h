#pragma once

#include <QWidget>

/// The widget that holds the stacked rows of a `QBViewBasedTableView`; the scroll area's widget.
class StripContainer final : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
};
