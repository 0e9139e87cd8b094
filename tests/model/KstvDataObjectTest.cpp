#include "model/KstvDataObject.h"
#include "model/ModelSettings.h"

#include <gtest/gtest.h>

namespace {

// A row whose class numbers one key of its own, as the page-speed record does.
class NumberedRow : public KstvDataObject {
public:
    QString getFieldByName(const QString& key, const ModelSettings&) const override
    {
        return key == QLatin1String("size") ? QStringLiteral("12 KB") : QString();
    }
    double getFieldAsNumberByName(const QString& key) const override
    {
        return key == QLatin1String("size") ? 12288 : 0;
    }
    bool keyIsNumber(const QString& key) const override
    {
        return key == QLatin1String("size") || KstvDataObject::isNumber(key);
    }
};

}

// A new row passes both filters, has id 0, matches every search and knows no key.
TEST(KstvDataObject, NewRowDefaults)
{
    KstvDataObject row;
    EXPECT_TRUE(row.getVisible());
    EXPECT_TRUE(row.getVisible2());
    EXPECT_EQ(row.getID(), 0);
    EXPECT_TRUE(row.contains(QStringLiteral("anything")));
    EXPECT_EQ(row.getFieldByName(QStringLiteral("status"), ModelSettings {}), QString());
    EXPECT_EQ(row.getFieldAsNumberByName(QStringLiteral("status")), 0);
}

// The flags and the id are independent of each other.
TEST(KstvDataObject, SettersKeepFieldsApart)
{
    KstvDataObject row;
    row.setVisible(false);
    EXPECT_FALSE(row.getVisible());
    EXPECT_TRUE(row.getVisible2());
    row.setVisible2(false);
    row.setVisible(true);
    EXPECT_TRUE(row.getVisible());
    EXPECT_FALSE(row.getVisible2());
    row.setID(-7);
    EXPECT_EQ(row.getID(), -7);
}

// Key classification is exact: letter case counts.
TEST(KstvDataObject, KeyClassification)
{
    struct Case {
        const char* key;
        bool number;
        bool date;
    };
    const Case cases[] = {
        { "distance", true, false },
        { "Distance", false, false },
        { "redirectCount", true, false },
        { "redirectcount", false, false },
        { "numberOfRedirectsToHere", true, false },
        { "possibleduplicates", true, false },
        { "internal", true, false },
        { "status", false, false },
        { "", false, false },
        { "timestamp", false, true },
        { "timeStamp", false, true },
        { "time", false, false },
    };
    for (const Case& c : cases) {
        const QString key = QString::fromLatin1(c.key);
        EXPECT_EQ(KstvDataObject::isNumber(key), c.number) << c.key;
        EXPECT_EQ(KstvDataObject::isDate(key), c.date) << c.key;
        EXPECT_EQ(KstvDataObject().keyIsNumber(key), c.number) << c.key;
    }
}

// The sort value follows the row class's own idea of numeric keys.
TEST(KstvDataObject, SortValueUsesRowClass)
{
    NumberedRow row;
    const QVariant size = row.getSortValueByName(QStringLiteral("size"), ModelSettings {});
    EXPECT_EQ(size.typeId(), QMetaType::Double);
    EXPECT_EQ(size.toDouble(), 12288);
    EXPECT_EQ(
        KstvDataObject().getSortValueByName(QStringLiteral("size"), ModelSettings {}).typeId(), QMetaType::QString);
    EXPECT_EQ(
        KstvDataObject().getSortValueByName(QStringLiteral("distance"), ModelSettings {}).typeId(), QMetaType::Double);
}
