#pragma once

#include "TestSupport.h"

#include "app/gui/TrvlnAppDelegate.h"
#include "app/gui/TrvlnDocument.h"
#include "model/ModelSettings.h"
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
        ModelSettings::setDefaults(defaults.get());
        collection = std::make_unique<KstvSitesCollection>(*defaults, credentials);
    }

    void endRun()
    {
        delegate.reset();
        collection.reset();
        ModelSettings::setDefaults(nullptr);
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
        return *delegate;
    }

    /// Launches with no sites stored and adds one through the new-site sheet that set-up shows;
    /// answers the window's document (panes not animated), or null after a failed check.
    TrvlnDocument* launchWithNewSite(TrvlnAppDelegate& delegate, const QString& url, const QString& name)
    {
        delegate.applicationDidFinishLaunching();
        if (delegate.documents().size() != 1) {
            ADD_FAILURE() << "expected one window, got " << delegate.documents().size();
            return nullptr;
        }
        TrvlnDocument* document = delegate.documents().first();
        document->mainTabView().setAnimated(false);
        const bool asked = TestSupport::waitUntil([&] {
            KstvNewSiteSheet* shown = document->siteSheets().newSiteSheet();
            return shown && shown->isVisible();
        });
        if (!asked) {
            ADD_FAILURE() << "set-up did not ask for a site";
            return nullptr;
        }
        KstvNewSiteSheet* sheet = document->siteSheets().newSiteSheet();
        QTest::keyClicks(sheet->urlField(), url);
        QTest::keyClicks(sheet->nameField(), name);
        QTest::keyClick(sheet, Qt::Key_Return);
        if (sheet->isVisible()) {
            ADD_FAILURE() << "the new-site sheet stayed open";
            return nullptr;
        }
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
};
