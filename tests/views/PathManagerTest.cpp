#include "views/QBPathManager.h"
#include "views/QBPathManagerDataSource.h"

#include <QAbstractButton>
#include <QImage>

#include <gtest/gtest.h>

namespace {

class ListSource : public QBPathManagerDataSource {
public:
    int numberOfSegments() override { return int(items.size()); }
    QBPathManagerItem itemForSegmentAtIndex(int index) override { return items.at(index); }
    QList<QBPathManagerItem> items;
};

class PaneSwitcher : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE void showSites(QObject* sender) { senders.append(sender); }
    Q_INVOKABLE void showSettings() { ++settingsShown; }
    QList<QObject*> senders;
    int settingsShown = 0;
};

QBPathManagerItem item(const QString& title, QObject* target = nullptr, const QByteArray& selector = {})
{
    QBPathManagerItem result;
    result.setTitle(title);
    result.setTarget(target);
    result.setSelector(selector);
    return result;
}

}

// Without segments the bar is empty but still shows the background stub and the pointed end.
TEST(PathManager, EmptyBar)
{
    QBPathManager bar;
    bar.reloadData();
    EXPECT_EQ(bar.height(), 24);
    EXPECT_TRUE(bar.segmentButtons().isEmpty());
    const auto places = bar.decorations();
    EXPECT_EQ(places.backgroundEnd, 8);
    EXPECT_TRUE(places.arrowXs.isEmpty());
    EXPECT_EQ(places.pointedEndX, 6);

    ListSource none;
    bar.setDataSource(&none);
    bar.reloadData();
    EXPECT_TRUE(bar.segmentButtons().isEmpty());
}

// Segments are laid out left to right from x 8, titled with a leading space, arrows over the last 10
// points of every segment but the last, and clicks reach the item's slot with the button or not at all.
TEST(PathManager, SegmentsAndClicks)
{
    PaneSwitcher switcher;
    ListSource source;
    source.items = { item("Sites", &switcher, "showSites"), item("Settings and options", &switcher, "showSettings"),
        item("Nothing") };
    QBPathManager bar;
    bar.resize(600, 24);
    bar.setDataSource(&source);
    bar.reloadData();
    const QList<QAbstractButton*> buttons = bar.segmentButtons();
    ASSERT_EQ(buttons.size(), 3);
    EXPECT_EQ(buttons.at(0)->text(), " Sites");
    EXPECT_EQ(buttons.at(0)->x(), 8);
    EXPECT_EQ(buttons.at(1)->x(), 8 + buttons.at(0)->width());
    EXPECT_EQ(buttons.at(0)->height(), 24);

    const auto places = bar.decorations();
    const int firstEnd = 8 + buttons.at(0)->width();
    const int secondEnd = firstEnd + buttons.at(1)->width();
    EXPECT_EQ(places.arrowXs, QList<int>({ firstEnd - 10, secondEnd - 10 }));
    EXPECT_EQ(places.pointedEndX, secondEnd + buttons.at(2)->width() - 2);

    buttons.at(0)->click();
    buttons.at(1)->click();
    buttons.at(2)->click();
    EXPECT_EQ(switcher.senders, QList<QObject*>({ buttons.at(0) }));
    EXPECT_EQ(switcher.settingsShown, 1);

    source.items.removeLast();
    bar.reloadData();
    EXPECT_EQ(bar.segmentButtons().size(), 2) << "a reload replaces every button";
    bar.grab().save("/tmp/tarvelin-pathbar.png");
}

// Icons are drawn 15.84 points high in proportion.
TEST(PathManager, ImageSize)
{
    const QSizeF size = QBPathManager::segmentImageSize(QSizeF(64, 32));
    EXPECT_DOUBLE_EQ(size.width(), 31.68);
    EXPECT_DOUBLE_EQ(size.height(), 15.84);
}

#include "PathManagerTest.moc"
