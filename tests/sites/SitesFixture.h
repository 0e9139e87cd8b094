#pragma once

#include "TestSupport.h"

#include "platform/CredentialStore.h"
#include "platform/Defaults.h"
#include "platform/Log.h"
#include "sites/KstvConfigManager.h"
#include "sites/KstvFixedSpellLanguages.h"
#include "sites/KstvHeadlessSiteManagerUi.h"
#include "sites/KstvSettingsForm.h"
#include "sites/KstvSitesCollection.h"

#include <QDir>

#include <gtest/gtest.h>

#include <memory>

/// A window that answers every alert with a chosen button and remembers what it was asked.
class RecordingUi : public KstvSiteManagerUi {
public:
    void beep() override { ++beeps; }
    int runAlert(const KstvAlert& alert) override
    {
        alerts.append(alert);
        // Any negative answer means the alert's own default; 0 and above are returned unchanged,
        // so with a default of 1, answer 0 gives 0 and -1 gives 1.
        return answer < 0 ? alert.defaultButton : answer;
    }
    QString chooseSavePath(const QString&, const QString&) override { return savePath; }
    void sitesChanged() override { }
    void clearSearch() override { ++searchesCleared; }
    void showSite(const QString& id) override { shown.append(id); }
    void rulesChanged() override { }
    void requestThumbnail(const QVariantMap&, bool force) override { thumbnailsForced.append(force); }
    void settingsHaveChanged() override { }
    void showChooser(KstvChooser chooser) override { choosers.append(chooser); }
    void beginNewSite(const QString& urlText) override { newSiteUrls.append(urlText); }
    void beginOrphanSheet() override { ++orphanSheets; }
    void beginPageSearchSheet() override { ++pageSearchSheets; }

    int beeps = 0;
    int searchesCleared = 0;
    int orphanSheets = 0;
    int pageSearchSheets = 0;
    int answer = -1;
    QString savePath;
    QList<KstvAlert> alerts;
    QStringList shown;
    QList<bool> thumbnailsForced;
    QList<KstvChooser> choosers;
    QStringList newSiteUrls;
};

/// An in-memory credential store that can be told to fail its reads or writes, as a locked
/// keyring or a cancelled unlock does.
class FlakyCredentialBackend final : public CredentialStore::Backend {
public:
    Result<std::optional<QString>> read(const QString& account) override
    {
        // Failing before the memory store is reached leaves its contents intact, so clearing the
        // flag makes earlier secrets readable again.
        if (failReads)
            return makeError(ErrorKind::Cancelled, QStringLiteral("the keyring is locked"));
        return memory.read(account);
    }
    Result<void> write(const QString& account, const QString& secret) override
    {
        if (failWrites)
            return makeError(ErrorKind::Cancelled, QStringLiteral("the keyring is locked"));
        return memory.write(account, secret);
    }
    Result<void> remove(const QString& account) override
    {
        // Removal obeys the write flag; there is no separate switch for it.
        if (failWrites)
            return makeError(ErrorKind::Cancelled, QStringLiteral("the keyring is locked"));
        return memory.remove(account);
    }
    bool isPersistent() const override { return true; }

    CredentialStore::MemoryBackend memory;
    bool failReads = false;
    bool failWrites = false;
};

/// One isolated home with its own defaults file, an in-memory credential store, a sites
/// collection and a manager over them.
class SitesFixture : public ::testing::Test {
protected:
    SitesFixture()
        : defaults(std::make_unique<Defaults>(QDir(home.path()).filePath(QStringLiteral("defaults.plist"))))
        , credentials(std::unique_ptr<CredentialStore::Backend>(keyring = new FlakyCredentialBackend))
        , languages({ QStringLiteral("en_US"), QStringLiteral("de_DE") })
    {
        Log::setDefaults(defaults.get());
        Log::setFilePath({});
        collection = std::make_unique<KstvSitesCollection>(*defaults, credentials);
        manager = makeManager();
    }

    ~SitesFixture() override
    {
        // The manager points at the collection, so it goes first. The log drops its defaults
        // pointer here because the defaults object is destroyed only after this body ends.
        manager.reset();
        collection.reset();
        Log::setDefaults(nullptr);
    }

    std::unique_ptr<KstvConfigManager> makeManager()
    {
        KstvConfigManager::Services services;
        services.collection = collection.get();
        services.ui = &ui;
        services.languages = &languages;
        return std::make_unique<KstvConfigManager>(services);
    }

    KstvSettingsForm& form() { return manager->form(); }

    /// Stores sites as if an earlier run had written them, then starts the manager.
    void startWithStoredSites(const QVariantList& sites)
    {
        defaults->set(QStringLiteral("websites"), sites);
        // Saved to disk as well, so a second Defaults on the same path sees these sites. A failed
        // assertion leaves only this helper, before set-up; the calling test carries on.
        ASSERT_TRUE(defaults->save().ok());
        manager->setUp();
    }

    TestSupport::IsolatedHome home;
    std::unique_ptr<Defaults> defaults;
    /// Owned by `credentials`.
    FlakyCredentialBackend* keyring = nullptr;
    // Must stay declared after keyring: members initialise in declaration order, and keyring's
    // nullptr initialiser would otherwise overwrite the pointer assigned while building this
    // store.
    CredentialStore credentials;
    KstvFixedSpellLanguages languages;
    RecordingUi ui;
    std::unique_ptr<KstvSitesCollection> collection;
    std::unique_ptr<KstvConfigManager> manager;
};
