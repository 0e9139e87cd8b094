#pragma once

#include <QObject>

class KstvConfigManager;
class KstvCrawlControl;
class KstvMainPanes;

/// The two scans that start from a sheet: the orphan check and the page search. The sheets themselves belong to the
/// window (`KstvSiteManagerUi`); they show the settings form's fields and answer the OK and Cancel calls here.
class KstvScanPanels final : public QObject {
    Q_OBJECT
public:
    KstvScanPanels(
        KstvConfigManager& manager, KstvCrawlControl& crawl, KstvMainPanes& panes, QObject* parent = nullptr);

    KstvConfigManager& manager() { return m_manager; }

    /// Makes sure the site ignores query strings (asking first), then asks for the orphan sheet.
    void showOrphanPanel();
    /// Answers whether the sheet should close: false when the server details do not check out.
    bool orphanSheetOK();
    void orphanSheetCancel() { }
    void showPageSearchPanel();
    /// The new scan starts on a later pass of the event loop, after the sheet has closed.
    void pageSearchPanelOK();
    void pageSearchPanelCancel() { }

    /// Adds the page-search fields the crawl reads when the form does not hold them yet:
    /// "filterSitemapByTerm", "multipleSearchTerms" (0 one text, 1 one term a line, 2 regular
    /// expression), "searchEntireSource" (0 the whole source, 1 the visible text), "reverseSearch".
    static void addSearchControls(class KstvSettingsForm& form);

private:
    KstvConfigManager& m_manager;
    KstvCrawlControl& m_crawl;
    KstvMainPanes& m_panes;
};
