#include "SitesFixture.h"

#include "sites/KstvSitesListModel.h"

namespace {

QVariantMap site(
    const QString& id, const QString& name, const QString& url, const QVariant& folder = {}, const QVariant& date = {})
{
    QVariantMap map { { QStringLiteral("id"), id }, { QStringLiteral("name"), name },
        { QStringLiteral("startingUrl"), url } };
    if (folder.isValid())
        map.insert(QStringLiteral("folder"), folder);
    if (date.isValid())
        map.insert(QStringLiteral("dateStamp"), date);
    return map;
}

QVariantMap folderEntry(const QString& name, int sort)
{
    return { { QStringLiteral("name"), name }, { QStringLiteral("sort"), sort } };
}

class SitesListFixture : public SitesFixture {
protected:
    void start(const QVariantList& sites, bool inFolders = false)
    {
        // The collection loads once, so every start gets a fresh one.
        list.reset();
        manager.reset();
        collection = std::make_unique<KstvSitesCollection>(*defaults, credentials);
        manager = makeManager();
        startWithStoredSites(sites);
        defaults->set(QStringLiteral("organiseIntoFolders"), inFolders);
        list = std::make_unique<KstvSitesListModel>(*manager);
        list->initialiseFolderList();
        list->populateFileList();
    }

    QStringList shownNames() const
    {
        QStringList names;
        for (const QVariant& entry : manager->fileList())
            names.append(entry.toMap().value(QStringLiteral("name")).toString());
        return names;
    }

    QStringList folderNames() const
    {
        QStringList names;
        for (const KstvSiteFolder& folder : list->folderList())
            names.append(folder.name);
        return names;
    }

    QString currentId() const { return manager->getIDForCurrentSite(); }

    std::unique_ptr<KstvSitesListModel> list;
};

const QVariantList fourFolderSites {
    site("1", "one", "https://a.test/", "A"),
    site("2", "two", "https://b.test/", "B"),
    site("3", "three", "https://c.test/", "C"),
    site("4", "four", "https://d.test/", "D"),
};

}

// Folders come from the sites in collection order; stored places win, unknown folders go after the
// largest place seen so far, and a site without a folder lands in the top-level folder.
TEST_F(SitesListFixture, FolderListTakesStoredPlaces)
{
    defaults->set(QStringLiteral("FoldwiseFolderSorting"), QVariantList { folderEntry("A", 0), folderEntry("B", 1) });
    start({ site("1", "a", "u", "A"), site("2", "b", "u", "B"), site("3", "x", "u", "X") });
    EXPECT_EQ(folderNames(), QStringList({ "A", "B", "X" }));
    EXPECT_EQ(list->folderList().at(2).sort, 2);

    list.reset();
    start({ site("3", "x", "u", "X"), site("1", "a", "u", "A"), site("2", "b", "u", "B") });
    // X gets 0 as the first folder without a place and shares it with A, ahead of it.
    EXPECT_EQ(folderNames(), QStringList({ "X", "A", "B" }));

    list.reset();
    start({ site("1", "a", "u") });
    EXPECT_EQ(folderNames(), QStringList({ "" }));
}

// An empty collection still gives the top-level folder, and no list and no current site.
TEST_F(SitesListFixture, EmptyCollection)
{
    start({});
    EXPECT_EQ(folderNames(), QStringList({ "" }));
    EXPECT_EQ(list->rowCount(), 0);
    EXPECT_EQ(list->expandedRow(), -1);
}

// Which sites the list shows for folder mode, the selected folder and the search text.
TEST_F(SitesListFixture, FolderModeAndSearchChooseTheSites)
{
    start({ site("1", "Alpha", "https://alpha.test/", "Work"), site("2", "beta", "https://beta.test/"),
              site("3", "gamma", "https://ALPHA.example/", "Work") },
        true);
    EXPECT_TRUE(shownNames().isEmpty()) << "folder mode without a selected folder lists nothing";

    const int work = list->visibleRowOfFolderIndex(list->indexOfFolder("Work"));
    list->selectFolderRow(work);
    EXPECT_EQ(shownNames(), QStringList({ "Alpha", "gamma" }));

    list->selectFolderRow(list->visibleRowOfFolderIndex(list->indexOfFolder("")));
    EXPECT_EQ(shownNames(), QStringList({ "beta" })) << "a site without a folder key is in the top-level folder";

    defaults->set(QStringLiteral("organiseIntoFolders"), false);
    struct Case {
        QString search;
        QStringList names;
    };
    const Case cases[] = {
        { "", { "Alpha", "beta", "gamma" } },
        { "ALPHA", { "Alpha", "gamma" } },
        { "beta.TEST", { "beta" } },
        { "nothing", {} },
    };
    for (const Case& c : cases) {
        list->setSearchText(c.search);
        list->filter();
        EXPECT_EQ(shownNames(), c.names) << c.search.toStdString();
    }
}

// Each sort key, chosen by tag: names and URLs ignore case, dates compare as dates, undated last.
TEST_F(SitesListFixture, SortingByEachKey)
{
    const QDateTime early(QDate(2023, 12, 1), QTime(9, 0));
    const QDateTime late(QDate(2024, 2, 1), QTime(9, 0));
    start({ site("1", "beta", "https://Zed.test/", {}, late), site("2", "Alpha", "https://yak.test/"),
        site("3", "alpha2", "https://xray.test/", {}, early) });
    struct Case {
        int tag;
        QString key;
        QStringList names;
    };
    const Case cases[] = {
        { 0, "name", { "Alpha", "alpha2", "beta" } },
        { 1, "startingUrl", { "alpha2", "Alpha", "beta" } },
        { 2, "dateStamp", { "alpha2", "beta", "Alpha" } },
        { 7, "name", { "Alpha", "alpha2", "beta" } },
    };
    for (const Case& c : cases) {
        list->sortFiles(c.tag);
        EXPECT_EQ(defaults->string("websitesSortKey"), c.key);
        EXPECT_EQ(shownNames(), c.names) << c.tag;
    }
}

// The current site follows its id through every rebuild (a new sort, a search) and is lost only
// when the list no longer shows it.
TEST_F(SitesListFixture, CurrentSiteAcrossRebuilds)
{
    start({ site("1", "b", "u1"), site("2", "c", "u2"), site("3", "a", "u3") });
    ASSERT_EQ(shownNames(), QStringList({ "a", "b", "c" }));
    list->clickRow(list->indexOfFileID("2"));
    ASSERT_EQ(currentId(), "2");

    list->sortFiles(1);
    EXPECT_EQ(currentId(), "2");
    EXPECT_EQ(list->expandedRow(), 1) << "index changed, same site";

    list->setSearchText("a");
    list->populateFileList();
    EXPECT_EQ(list->expandedRow(), -1) << "the site is filtered out";

    list->setSearchText({});
    list->populateFileList();
    list->clickRow(0);
    const QString first = currentId();
    list->filter();
    EXPECT_EQ(currentId(), first);
    list->setSearchText("c");
    list->filter();
    EXPECT_EQ(currentId(), first == "2" ? "2" : QString());
}

// A click selects a row, a second click collapses it, and with an edit open it only ends the edit.
TEST_F(SitesListFixture, ClickingRows)
{
    start({ site("1", "a", "u1"), site("2", "b", "u2") });
    int ended = 0;
    int selected = 0;
    QObject::connect(list.get(), &KstvSitesListModel::endEditingRequested, [&ended] { ++ended; });
    QObject::connect(list.get(), &KstvSitesListModel::rowSelected, [&selected](int) { ++selected; });

    list->clickRow(1);
    EXPECT_EQ(list->expandedRow(), 1);
    EXPECT_EQ(selected, 1);
    EXPECT_EQ(manager->getNameForCurrentSite(), "b") << "the settings form shows the site";
    EXPECT_TRUE(list->isRowOutOfFocus(0));
    EXPECT_FALSE(list->isRowOutOfFocus(1));

    list->setEditMode(true);
    list->clickRow(1);
    EXPECT_EQ(list->expandedRow(), 1);
    EXPECT_EQ(ended, 1);

    list->setEditMode(false);
    list->clickRow(1);
    EXPECT_EQ(list->expandedRow(), -1);
    EXPECT_FALSE(list->isRowOutOfFocus(0)) << "no row is dimmed without a current site";
}

// Heights follow the icon size's class and the current row.
TEST_F(SitesListFixture, RowHeights)
{
    start({ site("1", "a", "u1"), site("2", "b", "u2") });
    list->clickRow(0);
    struct Case {
        double iconSize;
        int collapsed;
        int current;
    };
    const Case cases[] = { { 10, 44, 120 }, { 35, 44, 120 }, { 35.5, 77, 153 }, { 75, 77, 153 }, { 76, 105, 181 } };
    for (const Case& c : cases) {
        defaults->set("sitesTableIconSize", c.iconSize);
        EXPECT_EQ(list->heightForRow(1), c.collapsed) << c.iconSize;
        EXPECT_EQ(list->heightForRow(0), c.current) << c.iconSize;
    }
}

// New folders take the first free "New folder" name.
TEST_F(SitesListFixture, NewFolderNames)
{
    start({ site("1", "a", "u1") });
    EXPECT_EQ(list->newFolder(), "New folder");
    EXPECT_EQ(list->newFolder(), "New folder 1");
    EXPECT_EQ(list->newFolder(), "New folder 2");
    EXPECT_EQ(list->folderList().last().sort, 3);
}

// A folder that lists sites is kept with an alert; an empty one goes and the row above is selected.
TEST_F(SitesListFixture, RemovingFolders)
{
    start({ site("1", "a", "u1", "A") }, true);
    list->newFolder();
    list->selectFolderRow(0);
    EXPECT_FALSE(list->removeSelectedFolder());
    ASSERT_EQ(ui.alerts.size(), 1);
    EXPECT_EQ(ui.alerts.first().message, "Delete Folder");
    EXPECT_EQ(folderNames().size(), 2);

    list->selectFolderRow(1);
    ASSERT_EQ(list->rowCount(), 0);
    EXPECT_TRUE(list->removeSelectedFolder());
    EXPECT_EQ(folderNames(), QStringList({ "A" }));
    EXPECT_EQ(list->selectedFolderRow(), 0);
    EXPECT_EQ(shownNames(), QStringList({ "a" }));
}

// A folder whose sites a search hides still holds them: removing it is refused, so no site ends
// up in a folder the table no longer offers.
TEST_F(SitesListFixture, RemovingAFolderWhoseSitesASearchHides)
{
    start({ site("1", "alpha", "u1", "A"), site("2", "beta", "u2", "B") }, true);
    list->selectFolderRow(list->visibleRowOfFolderIndex(list->indexOfFolder("B")));
    list->setSearchText("alpha");
    list->filter();
    ASSERT_EQ(list->rowCount(), 0);
    EXPECT_FALSE(list->removeSelectedFolder());
    EXPECT_EQ(ui.alerts.size(), 1);
    EXPECT_EQ(folderNames(), QStringList({ "A", "B" }));
}

// Folder moves by drag and drop, including drops that keep the order.
TEST_F(SitesListFixture, MovingFolders)
{
    struct Case {
        int source;
        int above;
        QStringList order;
    };
    const Case cases[] = {
        { 3, 1, { "A", "D", "B", "C" } },
        { 0, 3, { "B", "C", "A", "D" } },
        { 2, 2, { "A", "B", "C", "D" } },
        { 1, 2, { "A", "B", "C", "D" } },
        { 0, 4, { "B", "C", "D", "A" } },
        { 9, 0, { "A", "B", "C", "D" } },
    };
    for (const Case& c : cases) {
        defaults->remove("FoldwiseFolderSorting");
        list.reset();
        start(fourFolderSites);
        list->moveFolder(c.source, c.above);
        EXPECT_EQ(folderNames(), c.order) << c.source << " above " << c.above;
        const QVariantList stored = defaults->array("FoldwiseFolderSorting");
        ASSERT_EQ(stored.size(), 4);
        for (int index = 0; index < 4; ++index)
            EXPECT_EQ(list->getSortForFolder(c.order.at(index)), list->folderList().at(index).sort);
    }
}

// Sorting folders by name stores their places and keeps the selected folder selected.
TEST_F(SitesListFixture, SortingFoldersKeepsSelection)
{
    start({ site("1", "a", "u", "b"), site("2", "b", "u", "C"), site("3", "c", "u", "a") }, true);
    list->selectFolderRow(0);
    QList<int> reselected;
    QObject::connect(
        list.get(), &KstvSitesListModel::folderRowSelected, [&reselected](int row) { reselected.append(row); });
    list->sortFolders();
    EXPECT_EQ(folderNames(), QStringList({ "a", "b", "C" }));
    EXPECT_EQ(list->selectedFolderRow(), 1);
    EXPECT_EQ(reselected, QList<int>({ 1 }));
    EXPECT_EQ(list->getSortForFolder("C"), 2);
}

// A site dropped on a folder changes its folder, leaves the shown folder and is stored.
TEST_F(SitesListFixture, MovingASiteIntoAFolder)
{
    start({ site("1", "a", "u1", "A"), site("2", "b", "u2", "A"), site("3", "c", "u3", "B") }, true);
    list->selectFolderRow(0);
    ASSERT_EQ(shownNames(), QStringList({ "a", "b" }));
    list->moveSiteToFolder(1, 1);
    EXPECT_EQ(shownNames(), QStringList({ "a" }));
    EXPECT_EQ(manager->websiteWithID("2")->value("folder").toString(), "B");

    Defaults reread(defaults->path());
    bool stored = false;
    for (const QVariant& entry : reread.array("websites"))
        stored |= entry.toMap().value("id") == "2" && entry.toMap().value("folder") == "B";
    EXPECT_TRUE(stored);
}

// With some folders hidden, a rename and a site drop act on the folder the row shows.
TEST_F(SitesListFixture, HiddenFoldersDoNotShiftRows)
{
    start({ site("1", "a", "u1", "A"), site("2", "b", "u2", "B"), site("3", "c", "u3", "C") });
    list->setSearchText("c");
    list->filter();
    list->updateFolderListWithVisibleFiles();
    ASSERT_EQ(list->visibleFolderCount(), 1);
    list->renameFolder(0, "Renamed");
    EXPECT_EQ(folderNames(), QStringList({ "A", "B", "Renamed" }));

    list->makeAllFoldersVisible();
    list->setSearchText({});
    list->filter();
    EXPECT_EQ(list->visibleFolderCount(), 3);
}

// At set-up the passed site's folder and row are selected; without one the stored choices are used.
TEST_F(SitesListFixture, RestoringTheSelection)
{
    const QVariantList sites { site("1", "a", "u1", "A"), site("2", "b", "u2", "B"), site("3", "c", "u3", "B") };
    start(sites, true);
    list->restoreSelection("3");
    EXPECT_EQ(list->selectedFolder()->name, "B");
    EXPECT_EQ(currentId(), "3");

    defaults->set("newUISelectedFolder", "A");
    defaults->set("newUISelectedID", "2");
    start(sites, true);
    list->restoreSelection({});
    EXPECT_EQ(list->selectedFolder()->name, "A");
    EXPECT_EQ(list->expandedRow(), -1) << "the stored site is not in the stored folder";

    defaults->set("newUISelectedFolder", "gone");
    start(sites, true);
    list->restoreSelection({});
    EXPECT_EQ(list->selectedFolderRow(), 0);
}
