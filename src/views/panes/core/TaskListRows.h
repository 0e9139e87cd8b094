#pragma once

#include "views/panes/core/TaskListState.h"

#include <QString>

/// The cells of the results-choice pane's two tables: nine task rows and three tool rows, each
/// with a title, a line of detail, an availability text and a lamp. Everything follows from a
/// `TaskListState`, so nothing here needs a widget.
class TaskListRows {
public:
    enum class Task {
        Links,
        Sitemap,
        Seo,
        Spelling,
        Actions,
        SearchPages,
        Orphans,
        Insecure,
        Reporting,
    };
    enum class Tool { Plainify, PageAnalysis, Monitoring };
    enum class Lamp { None, Available };
    /// What a click on a task row does.
    enum class Click {
        ShowLinks,
        ShowSitemap,
        ShowSeo,
        ShowSpelling,
        TakeActions,
        PageSearchSheet,
        ShowOrphans,
        OrphanSheet,
        ShowInsecure,
        ReportSheet,
    };

    static constexpr int taskCount = 9;
    static constexpr int toolCount = 3;

    /// Title, details and availability, localised; "" for a row out of range.
    static QString title(int row, const TaskListState& state);
    static QString details(int row, const TaskListState& state);
    static QString availability(int row, const TaskListState& state);
    static Lamp lamp(int row, const TaskListState& state);
    /// The platform image name of a lamp.
    static QString lampImageName(Lamp lamp);
    static Click click(Task task, const TaskListState& state);

    /// The tool rows' texts as they stand (not localised); "" for a row out of range.
    static QString toolTitle(int row);
    static QString toolDetails(int row);
    static QString toolAvailability(int row);
    static QString toolIconName(int row);
};
