/*
 * Checks how a column chooser lists, stores and restores which table columns are visible. An
 * in-memory column set stands in for a real table, and a Defaults object carries the stored choice
 * from one column set to the next. Restoring is tested by handing a fresh set, with nothing
 * hidden, to honourOldDefaults and looking at which columns it hides.
 */
#include "views/core/ColumnChoice.h"
#include "platform/Defaults.h"

#include <QVariantMap>

#include <gtest/gtest.h>

namespace {

// Keeps titles and hidden flags in two lists that share the column index. The accessors do not
// check the index, so callers must stay within 0 and columnCount() - 1.
class ListColumns final : public ColumnSet {
public:
    // The size is read from m_titles, not from the parameter, which has been moved from by then.
    // This relies on m_titles being declared before m_hidden, since members are initialised in
    // declaration order.
    explicit ListColumns(QStringList titles)
        : m_titles(std::move(titles))
        , m_hidden(m_titles.size(), false)
    {
    }
    int columnCount() const override { return int(m_titles.size()); }
    QString columnTitle(int column) const override { return m_titles[column]; }
    bool isColumnHidden(int column) const override { return m_hidden[column]; }
    void setColumnHidden(int column, bool hidden) override { m_hidden[column] = hidden; }

private:
    QStringList m_titles;
    QList<bool> m_hidden;
};

// Drops the flag of each menu entry and keeps the titles in menu order, so a test can compare them
// with a plain list.
QStringList titles(const QList<QPair<QString, bool>>& entries)
{
    QStringList result;
    for (const auto& entry : entries)
        result.append(entry.first);
    return result;
}

}

// Each chooser leaves out the titles it refuses; the by-status chooser refuses only the English
// ones.
TEST(ColumnChoice, RefusedTitlesAreNeverListed)
{
    Defaults defaults;
    // English and French titles are mixed on purpose: "Statut" and "Apparaît sur" are refused by
    // the by-link chooser but listed by the by-status one.
    const ListColumns columns({ QStringLiteral("URL"), QStringLiteral("Statut"), QStringLiteral("Apparaît sur"),
        QStringLiteral("Link text"), QStringLiteral("Appears on") });
    EXPECT_EQ(titles(ColumnChoice(ColumnChooserKind::ByLink, defaults).menuEntries(columns)),
        QStringList { QStringLiteral("Link text") });
    EXPECT_EQ(titles(ColumnChoice(ColumnChooserKind::ByStatus, defaults).menuEntries(columns)),
        (QStringList { QStringLiteral("Statut"), QStringLiteral("Apparaît sur"), QStringLiteral("Link text") }));
    // The by-page chooser refuses none of these, so all five titles remain.
    EXPECT_EQ(titles(ColumnChoice(ColumnChooserKind::ByPage, defaults).menuEntries(columns)).size(), 5);
    const ListColumns refusedOnly({ QStringLiteral("URL"), QStringLiteral("Status") });
    EXPECT_TRUE(ColumnChoice(ColumnChooserKind::FlatView, defaults).menuEntries(refusedOnly).isEmpty());
}

// A pick stores the choice under the view's key without refused titles; the next start reads it.
TEST(ColumnChoice, PicksAreStoredAndReadBack)
{
    Defaults defaults;
    ListColumns columns({ QStringLiteral("URL"), QStringLiteral("Link text"), QStringLiteral("Redir count") });
    ColumnChoice choice(ColumnChooserKind::ByLink, defaults);
    // The column starts visible, so this pick hides it. The false returned agrees with the false
    // stored under its title below.
    EXPECT_FALSE(choice.toggle(columns, QStringLiteral("Link text")));
    // A stored true means visible. "Redir count" is saved although it was not picked, while the
    // refused title "URL" is left out.
    EXPECT_EQ(defaults.dictionary(QStringLiteral("ByLinkColumns")),
        (QVariantMap { { QStringLiteral("Link text"), false }, { QStringLiteral("Redir count"), true } }));

    // This set starts with nothing hidden, so the hidden "Link text" column can come only from the
    // stored choice.
    ListColumns later({ QStringLiteral("URL"), QStringLiteral("Link text"), QStringLiteral("Redir count") });
    choice.honourOldDefaults(later);
    EXPECT_TRUE(later.isColumnHidden(1));
    EXPECT_FALSE(later.isColumnHidden(2));
}

// The flat view's older keys are applied once, then removed; the choice lives on under its own key.
TEST(ColumnChoice, OlderKeysMigrateOnce)
{
    Defaults defaults;
    defaults.set(QStringLiteral("KstvFlatViewColsNofollow"), false);
    defaults.set(QStringLiteral("KstvFlatViewColsLinkText"), true);
    ListColumns columns({ QStringLiteral("URL"), QStringLiteral("Link text"), QStringLiteral("Nofollow") });
    // Hiding "Link text" first gives the stored true something to change. Without this the column
    // would be visible whether or not the key was applied.
    columns.setColumnHidden(1, true);
    ColumnChoice choice(ColumnChooserKind::FlatView, defaults);
    choice.honourOldDefaults(columns);
    EXPECT_TRUE(columns.isColumnHidden(2));
    EXPECT_FALSE(columns.isColumnHidden(1));
    EXPECT_FALSE(defaults.hasStoredValue(QStringLiteral("KstvFlatViewColsNofollow")));
    EXPECT_FALSE(defaults.hasStoredValue(QStringLiteral("KstvFlatViewColsLinkText")));

    // The migration left "Nofollow" hidden, so this toggle shows it again and stores that under
    // the new key. If the old false were still applied, the fresh set below would end up with the
    // column hidden.
    choice.toggle(columns, QStringLiteral("Nofollow"));
    ListColumns next({ QStringLiteral("URL"), QStringLiteral("Link text"), QStringLiteral("Nofollow") });
    choice.honourOldDefaults(next);
    EXPECT_FALSE(next.isColumnHidden(2)) << "the person's later pick wins over the migrated key";
}

// Columns are found by their first title; a title that names no column counts as visible.
TEST(ColumnChoice, ColumnsAreFoundByTheirFirstTitle)
{
    // Two columns share one title, so hiding by title must affect index 0 and leave index 1 alone.
    ListColumns columns({ QStringLiteral("Same"), QStringLiteral("Same") });
    EXPECT_TRUE(columns.columnWithTitleIsVisible(QStringLiteral("Nothing")));
    columns.hideColumnWithTitle(QStringLiteral("Same"));
    EXPECT_TRUE(columns.isColumnHidden(0));
    EXPECT_FALSE(columns.isColumnHidden(1));
}
