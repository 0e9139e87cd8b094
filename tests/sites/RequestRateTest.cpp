/*
 * Checks how the number of requests, the requests per minute and the delay are kept consistent,
 * and how the language pop-up maps titles to identifiers. The rate tests write inputs into the
 * form, call recalcDelay or recalcRPM with the name of the control that is meant to have changed,
 * and read the results back from the same form. That name matters, because the same field values
 * can give another outcome for another sender. The language test builds a manager of its own
 * around a fixed list of languages.
 */
#include "SitesFixture.h"

// The delay derived from requests per minute, and the fewer requests in flight it may ask for.
TEST_F(SitesFixture, RecalcDelayTable)
{
    struct Case {
        int maxRPM;
        int slider;
        int resultingSlider;
        float delay;
        const char* maxRPMAfter;
    };
    // The expected delays equal 60 divided by the whole number of requests per minute left for one
    // request slot. For 600 rpm the slider drops from 40 to 18, 600 / 18 gives 33, and 60 / 33 is
    // 1.8181819. A limit of 5 is first raised to 10, so two slots get 5 each and the delay is 12.
    const Case cases[] = {
        { 2000, 12, 12, 0.36144578f, "2000" },
        { 60, 12, 3, 3.0f, "60" },
        { 30, 12, 3, 6.0f, "30" },
        { 100, 20, 3, 1.8181819f, "100" },
        { 600, 40, 18, 1.8181819f, "600" },
        { 120, 8, 3, 1.5f, "120" },
        { 10, 1, 1, 6.0f, "10" },
        { 5, 2, 2, 12.0f, "10" },
        { 10, 12, 3, 20.0f, "10" },
    };
    for (const Case& testCase : cases) {
        form().setOn(QStringLiteral("limitRPM"), true);
        form().setText(QStringLiteral("maxRPM"), QString::number(testCase.maxRPM));
        form().setSliderValue(QStringLiteral("numberOfThreads"), testCase.slider);
        manager->recalcDelay(QStringLiteral("numberOfThreads"));
        const QString context = QStringLiteral("%1 rpm, %2 requests").arg(testCase.maxRPM).arg(testCase.slider);
        EXPECT_EQ(form().sliderValue(QStringLiteral("numberOfThreads")), testCase.resultingSlider)
            << context.toStdString();
        EXPECT_EQ(form().text(QStringLiteral("numberOfThreadsDisplay")).toInt(), testCase.resultingSlider)
            << context.toStdString();
        // An exact float comparison, so the order of the integer and float steps in the
        // calculation counts: 1080 / 600 would give 1.8 for the 600 rpm row, not 1.8181819.
        EXPECT_EQ(form().floatValue(QStringLiteral("delayField")), testCase.delay) << context.toStdString();
        EXPECT_EQ(form().text(QStringLiteral("maxRPM")), QString::fromLatin1(testCase.maxRPMAfter))
            << context.toStdString();
        EXPECT_TRUE(form().isEnabled(QStringLiteral("maxRPM")));
    }

    form().setOn(QStringLiteral("limitRPM"), false);
    manager->recalcDelay(QStringLiteral("limitRPM"));
    EXPECT_EQ(form().doubleValue(QStringLiteral("delayField")), 0.0);
    EXPECT_EQ(form().text(QStringLiteral("maxRPM")), QStringLiteral("2000"));
    EXPECT_FALSE(form().isEnabled(QStringLiteral("maxRPM")));
}

// Requests per minute from the delay, and the limit switched off by a zero delay unless the
// switch itself asked.
TEST_F(SitesFixture, RecalcRpmFromDelay)
{
    form().setSliderValue(QStringLiteral("numberOfThreads"), 12);
    for (const auto& [delay, expected] : { std::pair { "0.5", "1440" }, std::pair { "0.7", "1028" } }) {
        // Off before the call, so the check that it is on afterwards proves that recalcRPM did it.
        // With 12 requests, 12 * 60 / 0.7 is 1028.57, which is cut to 1028 and not rounded.
        form().setOn(QStringLiteral("limitRPM"), false);
        form().setText(QStringLiteral("delayField"), QString::fromLatin1(delay));
        manager->recalcRPM(QStringLiteral("delayField"));
        EXPECT_TRUE(form().isOn(QStringLiteral("limitRPM"))) << delay;
        EXPECT_EQ(form().text(QStringLiteral("maxRPM")), QString::fromLatin1(expected)) << delay;
    }

    // The switch is still on from the loop, and this delay is small enough to count as zero.
    form().setText(QStringLiteral("delayField"), QStringLiteral("0.00001"));
    form().setText(QStringLiteral("maxRPM"), QString());
    manager->recalcRPM(QStringLiteral("limitRPM"));
    EXPECT_TRUE(form().isOn(QStringLiteral("limitRPM")));
    EXPECT_EQ(form().text(QStringLiteral("maxRPM")), QStringLiteral("2000"));
    manager->recalcRPM(QStringLiteral("delayField"));
    EXPECT_FALSE(form().isOn(QStringLiteral("limitRPM")));
}

// The language pop-up lists display names of known languages only, sorted, and selecting one
// sets the checker's language.
TEST_F(SitesFixture, LanguagePopUp)
{
    // The unknown zz_QQ must be dropped, which leaves two items.
    KstvFixedSpellLanguages checker({ QStringLiteral("zz_QQ"), QStringLiteral("fr_FR"), QStringLiteral("de_DE") });
    KstvConfigManager::Services services { collection.get(), &ui, &checker };
    KstvConfigManager own(services);
    own.populateLanguages();
    const QStringList items = own.form().items(QStringLiteral("languages"));
    ASSERT_EQ(items.size(), 2);
    EXPECT_LT(QString::compare(items.at(0), items.at(1), Qt::CaseInsensitive), 0);
    own.form().selectItemWithTitle(
        QStringLiteral("languages"), KstvSpellLanguages::displayName(QStringLiteral("fr_FR")));
    own.newLanguageSelected();
    EXPECT_EQ(checker.language(), QStringLiteral("fr_FR"));
    EXPECT_EQ(
        own.identifierForLanguage(KstvSpellLanguages::displayName(QStringLiteral("de_DE"))), QStringLiteral("de_DE"));
}
