#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class Defaults;

/// The columns of one table as a column chooser sees them: found by header title, in the table's
/// order. The widgets adapt their header to it; tests use a plain list.
class ColumnSet {
public:
    virtual ~ColumnSet() = default;
    virtual int columnCount() const = 0;
    virtual QString columnTitle(int column) const = 0;
    virtual bool isColumnHidden(int column) const = 0;
    virtual void setColumnHidden(int column, bool hidden) = 0;

    /// The first column whose title equals `title` exactly; -1 when none does.
    int columnWithTitle(const QString& title) const;
    /// NO only when the column exists and is hidden.
    bool columnWithTitleIsVisible(const QString& title) const;
    void showColumnWithTitle(const QString& title);
    void hideColumnWithTitle(const QString& title);
};

/// Which table a chooser serves; each has its own refused titles, stored key and older keys.
enum class ColumnChooserKind { FlatView, ByLink, ByPage, ByStatus, Seo, MetaData, LinkInspector };

/// The rules of a "Columns" pull-down: which columns the person may hide, where the choice is
/// stored ("title" → visible) and the older single-column keys it takes over once.
class ColumnChoice {
public:
    ColumnChoice(ColumnChooserKind kind, Defaults& defaults);

    ColumnChooserKind kind() const { return m_kind; }
    /// Titles never listed and never stored (compared exactly: case and accents count).
    QStringList refusedTitles() const;
    bool shouldAllowSelectionOfColumnNamed(const QString& title) const;
    /// The defaults key of the stored choice; "" when the chooser stores none.
    QString storedKey() const;
    /// Older keys with the title of the column each governs, in the order they are applied.
    QList<QPair<QString, QString>> olderKeys() const;

    /// Applies the older keys once (each is removed after use, and the result is stored under the
    /// chooser's own key so it outlives them), then the stored choice.
    void honourOldDefaults(ColumnSet& columns);
    /// Stores title → visible for every column the chooser allows.
    void saveDefaults(const ColumnSet& columns);

    /// The entries of the pull-down in the table's order: title and tick.
    QList<QPair<QString, bool>> menuEntries(const ColumnSet& columns) const;
    /// A pick of an entry: shows or hides the first column of that title and stores the choice.
    /// Answers the new tick.
    bool toggle(ColumnSet& columns, const QString& title);

private:
    ColumnChooserKind m_kind;
    Defaults& m_defaults;
};
