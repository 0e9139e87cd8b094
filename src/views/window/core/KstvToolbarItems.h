#pragma once

#include <QString>
#include <QStringList>

#include <optional>

/// The items of the site window's toolbar: what each identifier builds, which identifiers the user
/// may add, the default arrangement and when an item is enabled. A toolbar is told apart by its
/// identifier; the main toolbar's is `mainToolbarIdentifier`, any other gets the shorter lists.
class KstvToolbarItems {
public:
    /// What an item does when pressed.
    enum class Command {
        Print,
        Preferences,
        AddSite,
        BadLinksOnly,
        ExportCsv,
        ExportHtml,
        ExportXmlSitemap,
        Inspect,
        Customise,
        Help,
        RecheckBadLinks,
        InspectBadLinks,
    };

    struct Item {
        QString identifier;
        Command command;
        /// English; shown localised when `localisedLabel` (table "Kestrovan").
        QString label;
        /// Empty for the two image items, which are never offered in the palette.
        QString paletteLabel;
        bool localisedLabel = false;
        /// The item's look is an image resource rather than a button.
        QString imageResource;
    };

    /// Whether a scan has finished and whether the user paused or stopped it, and whether the
    /// result view in front can be exported.
    struct RunFlags {
        bool crawlFinished = false;
        bool stopPressed = false;
        bool frontViewExports = false;
    };

    static inline const QString mainToolbarIdentifier = QStringLiteral("tarvelinv5MainToolBar");
    static inline const QString spaceIdentifier = QStringLiteral("NSToolbarSpaceItem");
    static inline const QString flexibleSpaceIdentifier = QStringLiteral("NSToolbarFlexibleSpaceItem");

    /// The item an identifier builds; none for the separators, retired identifiers and any
    /// identifier not known here.
    static std::optional<Item> item(const QString& identifier);
    static bool isSeparator(const QString& identifier);
    static QStringList allowedIdentifiers(const QString& toolbarIdentifier);
    static QStringList defaultIdentifiers(const QString& toolbarIdentifier);
    /// No item shows a selected state.
    static QStringList selectableIdentifiers() { return {}; }
    /// A saved arrangement without the identifiers that build nothing (earlier versions' items).
    static QStringList usableArrangement(const QStringList& saved);
    static bool isEnabled(const QString& identifier, RunFlags flags);
    /// The label as shown.
    static QString shownLabel(const Item& item);
    static QString shownPaletteLabel(const Item& item);
};
