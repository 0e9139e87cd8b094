/*
 * Stands in for the crawl, the window's panes and a site row, so that site actions can run without
 * a real crawl or window. Each fake answers queries from public fields and writes what it is told
 * into such fields, where a test sets them beforehand or reads them back. The three share no
 * state. No call here starts or pauses a scan: scanning changes only when a test assigns it, and
 * paused likewise, except that clear() ends a pause.
 */
#pragma once

#include "sites/KstvCrawlControl.h"
#include "sites/KstvMainPanes.h"
#include "sites/KstvSiteRowView.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QStringList>

#include <optional>

/// A crawl control whose run state and data a test sets, remembering every call made to it.
class FakeCrawlControl : public KstvCrawlControl {
public:
    bool isScanning() const override { return scanning; }
    bool isPaused() const override { return paused; }
    // An unset action reads as PlainScan here, while the field itself stays empty, so a test can
    // still tell "never set" from "set to PlainScan".
    FinishAction actionWhenFinished() const override { return finishAction.value_or(FinishAction::PlainScan); }
    void setActionWhenFinished(FinishAction action) override { finishAction = action; }
    // Leaves scanning false, so a test that needs a running scan has to set it itself.
    void startNewScan(FinishAction action) override
    {
        finishAction = action;
        newScans.append(action);
    }
    void continueScan() override { ++continued; }
    // Leaves onDisc alone, so a site with autosaved data still reports data after a clear.
    void clear() override
    {
        ++cleared;
        paused = false;
        inMemoryFor.clear();
    }
    bool dataAvailableForLinks(const QString& siteId) const override
    {
        // Without the empty check an empty id would equal the initial, empty inMemoryFor and count
        // as having data.
        return !siteId.isEmpty() && inMemoryFor == siteId;
    }
    bool dataOnDiscForSiteId(const QString& siteId) const override { return onDisc.contains(siteId); }
    // Leaves inMemoryFor as it was, so dataAvailableForLinks() answers the same before and after a
    // load.
    void loadDataIfAvailableForSiteID(const QString& siteId) override { loaded.append(siteId); }
    void takeAction(FinishAction action) override { actionsTaken.append(action); }
    bool orphanFtpDetailsCheckOut() override { return detailsCheckOut; }
    void beginPlainify() override { ++plainified; }
    void showPageWeight() override { ++pageWeights; }

    bool scanning = false;
    bool paused = false;
    /// None until a finish action is set.
    std::optional<FinishAction> finishAction;
    QString inMemoryFor;
    QSet<QString> onDisc;
    bool detailsCheckOut = true;
    QList<FinishAction> newScans;
    QList<FinishAction> actionsTaken;
    QStringList loaded;
    int continued = 0;
    int cleared = 0;
    int plainified = 0;
    int pageWeights = 0;
};

/// Main panes that remember which pane was asked for last.
class FakePanes : public KstvMainPanes {
public:
    std::optional<MainPane> tabInView() const override { return tab; }
    void showSites() override { tab = MainPane::Sites; }
    void showSettings() override { tab = MainPane::Settings; }
    void showResultsChoice() override { tab = MainPane::ResultsChoice; }
    void showScanning() override { tab = MainPane::Scanning; }
    bool userWantsToOpenOrCreateASite() override
    {
        // The pane changes before the answer is given, so tab reads Sites afterwards whichever
        // pane was in view.
        showSites();
        return true;
    }

    std::optional<MainPane> tab = MainPane::Sites;
};

/// A row view holding what the actions set on it.
class FakeRowView : public KstvSiteRowView {
public:
    void setActionTags(int row) override { tag = row; }
    void setDataButton(DataButtonRole newRole, const QString& newTitle, const QString& newImage) override
    {
        role = newRole;
        // Hiding keeps the earlier title and image, so a test that expects them empty must begin
        // with a fresh row.
        if (newRole == DataButtonRole::Hidden)
            return;
        title = newTitle;
        image = newImage;
    }
    DataButtonRole dataButtonRole() const override { return role; }
    void setClearDataShown(bool shown) override { clearDataShown = shown; }
    void setLastChecked(const QString& text, const QString& toolTip) override
    {
        lastChecked = text;
        // An empty tooltip keeps the previous one, although the text is replaced even by an empty
        // one.
        if (!toolTip.isEmpty())
            lastCheckedToolTip = toolTip;
    }
    void setMirrorChecked(Mirror item, bool on) override { mirrors[item] = on; }
    // A mirror that was never set reads as off, and asking adds no entry to the map.
    bool isMirrorChecked(Mirror item) const override { return mirrors.value(item); }
    void setEditMode(bool on) override { editing = on; }
    QString nameText() const override { return name; }
    QString startingUrlText() const override { return url; }

    // Row 0 is a real row, so -1 marks that no tags were set.
    int tag = -1;
    DataButtonRole role = DataButtonRole::ShowData;
    QString title;
    QString image;
    bool clearDataShown = true;
    QString lastChecked;
    QString lastCheckedToolTip;
    QMap<Mirror, bool> mirrors;
    bool editing = false;
    QString name;
    QString url;
};
