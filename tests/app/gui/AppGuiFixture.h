#pragma once

#include "TestSupport.h"

#include "app/gui/TrvlnAppDelegate.h"
#include "app/gui/TrvlnDocument.h"
#include "app/gui/WindowSiteManagerUi.h"
#include "platform/CredentialStore.h"
#include "platform/Defaults.h"
#include "platform/Log.h"
#include "sites/KstvFixedSpellLanguages.h"
#include "sites/KstvSitesCollection.h"
#include "sites/gui/KstvNewSiteSheet.h"
#include "sites/gui/KstvSiteSheets.h"
#include "views/v7MainTabView.h"

#include <QDir>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

/// One isolated home: a defaults file, an in-memory credential store and the process's sites
/// collection over them. `restart()` drops them and reads the same files again, as a new run of
/// the application would.
class AppGuiFixture : public ::testing::Test {
protected:
    AppGuiFixture()
        : credentials(std::make_unique<CredentialStore::MemoryBackend>())
        , languages({ QStringLiteral("en_US") })
    {
        Log::setFilePath({});
        startRun();
    }

    ~AppGuiFixture() override { endRun(); }

    void startRun()
    {
        defaults = std::make_unique<Defaults>(QDir(home.path()).filePath(QStringLiteral("defaults.plist")));
        Log::setDefaults(defaults.get());
        collection = std::make_unique<KstvSitesCollection>(*defaults, credentials);
    }

    void endRun()
    {
        delegate.reset();
        collection.reset();
        Log::setDefaults(nullptr);
        if (defaults)
            (void)defaults->save();
        defaults.reset();
    }

    void restart()
    {
        endRun();
        startRun();
    }

    TrvlnDocument::Services documentServices()
    {
        TrvlnDocument::Services services;
        services.collection = collection.get();
        services.languages = &languages;
        services.freeDiscSpace = [] { return qint64(100) * 1024 * 1024 * 1024; };
        services.beep = [this] { ++beeps; };
        return services;
    }

    /// A delegate over this home; windows stay hidden unless asked.
    TrvlnAppDelegate& makeDelegate(bool showWindows = false)
    {
        TrvlnAppDelegate::Services services;
        services.defaults = defaults.get();
        services.document = documentServices();
        services.windowsFolder = QDir(home.path()).filePath(QStringLiteral("windows"));
        QDir().mkpath(services.windowsFolder);
        services.showWindows = showWindows;
        delegate = std::make_unique<TrvlnAppDelegate>(services);
        // No window of a test waits for a person: every question takes its default answer.
        QObject::connect(delegate.get(), &TrvlnAppDelegate::documentOpened, [](TrvlnDocument* document) {
            document->siteManagerUi().alertAnswerer = [](const KstvAlert& alert) { return alert.defaultButton; };
        });
        return *delegate;
    }

    /// A person's first launch with windows shown: the new-site sheet asks for a site and gets
    /// `url` and `name`. Null (with a test failure) when the sheet never showed.
    TrvlnDocument* launchWithNewSite(const QString& url, const QString& name)
    {
        TrvlnAppDelegate& launched = makeDelegate(true);
        launched.applicationDidFinishLaunching();
        EXPECT_EQ(launched.documents().size(), 1);
        if (launched.documents().size() != 1)
            return nullptr;
        TrvlnDocument* document = launched.documents().first();
        document->mainTabView().setAnimated(false);
        const bool shown = TestSupport::waitUntil([&] {
            KstvNewSiteSheet* sheet = document->siteSheets().newSiteSheet();
            return sheet && sheet->isVisible();
        });
        EXPECT_TRUE(shown) << "the new-site sheet shows";
        if (!shown)
            return nullptr;
        KstvNewSiteSheet* sheet = document->siteSheets().newSiteSheet();
        QTest::keyClicks(sheet->urlField(), url);
        QTest::keyClicks(sheet->nameField(), name);
        QTest::keyClick(sheet, Qt::Key_Return);
        EXPECT_FALSE(sheet->isVisible());
        return document;
    }

    /// Stores sites as an earlier run would have.
    void storeSites(const QVariantList& sites)
    {
        defaults->set(QStringLiteral("websites"), sites);
        ASSERT_TRUE(defaults->save().ok());
    }

    static QVariantMap site(const QString& id, const QString& name, const QString& url = {})
    {
        return { { "id", id }, { "name", name },
            { "startingUrl", url.isEmpty() ? QStringLiteral("http://127.0.0.1:9/") : url } };
    }

    TestSupport::IsolatedHome home;
    CredentialStore credentials;
    KstvFixedSpellLanguages languages;
    std::unique_ptr<Defaults> defaults;
    std::unique_ptr<KstvSitesCollection> collection;
    std::unique_ptr<TrvlnAppDelegate> delegate;
    /// System beeps the windows asked for.
    int beeps = 0;
};
