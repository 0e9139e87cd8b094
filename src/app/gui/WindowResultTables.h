#pragma once

#include "model/ModelSettingsBinding.h"
#include "views/core/LinkExportRules.h"

#include <QObject>
#include <QPointer>

#include <functional>

class Defaults;
class InsecureContentPane;
class LinkExportPreviewer;
class LinkResultsPane;
class LiveViewTable;
class QWidget;
class ZozoRidazavHub;
class v7MainTabView;

/// The result tables a site window serves from its scan directly: the insecure-content pane
/// ("16"), the live view of the scanning pane, and the export sheet of the link views.
class WindowResultTables final : public QObject {
    Q_OBJECT
public:
    struct Services {
        /// The current site's id: the export sheet offers only that site's results.
        std::function<QString()> currentSiteId;
        /// The system beep.
        std::function<void()> beep;
    };

    WindowResultTables(ZozoRidazavHub& hub, v7MainTabView& tabs, LinkResultsPane& links, Defaults& defaults,
        QWidget* window, Services services);
    ~WindowResultTables() override;

    /// A scan starts: the insecure-content pane and the live view empty.
    void clear();
    /// The scan's results are ready (or changed): the insecure-content pane shows them.
    void populate();
    /// Takes in what the scan found since the last refresh; the crawl asks a few times a second
    /// at most while the live view is on.
    void refreshLiveView();
    /// Offers the "http: links" filter in the link views and reloads them.
    void filterRogueHttp();
    /// The export commands: the sheet for the current site's link results, else a beep.
    void exportLinks(LinkExportRules::Format format);
    /// The window holds the current site's link results, not being scanned: they can be exported.
    bool canExportLinks() const;

    InsecureContentPane* insecurePane() const;
    LiveViewTable* liveView() const;
    LinkExportPreviewer* exportSheet() const;

private:
    ZozoRidazavHub& m_hub;
    QPointer<v7MainTabView> m_tabs;
    QPointer<LinkResultsPane> m_links;
    Services m_services;
    QPointer<InsecureContentPane> m_insecure;
    // The window's display preferences; the live view reads them at each paint.
    ModelSettingsBinding m_display;
    QPointer<LiveViewTable> m_liveView;
    QPointer<LinkExportPreviewer> m_export;
};
