#pragma once

#include "automation/ScheduleAgent.h"

#include <QString>

/// The cells of one row of the schedule tool, which lists every scheduled-scan record.
class ScheduleToolRow {
public:
    /// The cell text of a column, by its identifier: "Site" (the starting URL in the record's
    /// settings copy, or "Site settings not found"), "Time" ("%i:%i", hour then minute, not
    /// zero-filled), "DayofMonth", "DayofWeek" (a day name; 0 and 7 are Sunday); "" for any
    /// other column and for a value the record lacks.
    static QString cellText(const ScheduleAgent& agent, const QString& columnIdentifier);
};
