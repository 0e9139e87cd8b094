#include "platform/Localiser.h"

#include <QCoreApplication>
#include <QTranslator>

#include <gtest/gtest.h>

#include <thread>

namespace {

// Stands in for a loaded translation catalogue: one entry per table.
class FakeTranslator : public QTranslator {
public:
    QString translate(const char* context, const char* sourceText, const char*, int) const override
    {
        const QString table = QString::fromUtf8(context);
        const QString text = QString::fromUtf8(sourceText);
        if (table == Localiser::mainTable && text == "Not checked")
            return "Nicht geprüft";
        if (table == Localiser::kestrovanTable && text == "of")
            return "von";
        if (table == Localiser::horizontalControlTable && text == "Go")
            return "Los";
        return {};
    }
    bool isEmpty() const override { return false; }
};

}

// Each table looks up only its own entries; anything untranslated answers the English text.
TEST(Localiser, LooksUpByTableWithEnglishFallback)
{
    EXPECT_EQ(localised("Not checked"), "Not checked");

    FakeTranslator translator;
    QCoreApplication::installTranslator(&translator);
    EXPECT_EQ(localised("Not checked"), "Nicht geprüft");
    EXPECT_EQ(localised("Not checked", Localiser::kestrovanTable), "Not checked");
    EXPECT_EQ(localised("of", "Kestrovan"), "von");
    EXPECT_EQ(localised("of"), "of");
    EXPECT_EQ(Localiser::text("Go", "HorizontalControl"), "Los");
    EXPECT_EQ(localised("Grüße"), "Grüße");
    EXPECT_EQ(localised(""), "");
    QCoreApplication::removeTranslator(&translator);
}

// Texts already looked up follow a translator installed or removed later, on the application's
// thread and on any other.
TEST(Localiser, FollowsTranslatorsInstalledLater)
{
    const auto onAnotherThread = [](const QString& english) {
        QString answer;
        std::thread([&] { answer = localised(english); }).join();
        return answer;
    };
    EXPECT_EQ(localised("Not checked"), "Not checked");
    EXPECT_EQ(onAnotherThread("Not checked"), "Not checked");

    FakeTranslator translator;
    QCoreApplication::installTranslator(&translator);
    EXPECT_EQ(localised("Not checked"), "Nicht geprüft");
    EXPECT_EQ(onAnotherThread("Not checked"), "Nicht geprüft");
    QCoreApplication::removeTranslator(&translator);
    EXPECT_EQ(localised("Not checked"), "Not checked");
    EXPECT_EQ(localised("Go", Localiser::horizontalControlTable), "Go");
}
