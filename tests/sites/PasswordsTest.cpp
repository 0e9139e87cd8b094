#include "SitesFixture.h"

#include "sites/KstvSiteSettings.h"

namespace {

const QString siteId = QStringLiteral("20240101-120000");

QVariantMap storedSite(const QVariantMap& extra = {})
{
    QVariantMap site { { "id", siteId }, { "name", QStringLiteral("Locked") },
        { "startingUrl", QStringLiteral("http://example.test/") } };
    site.insert(extra);
    return site;
}

QString stored(CredentialStore::MemoryBackend& memory, const char* key)
{
    return memory.read(CredentialStore::accountFor(siteId, QString::fromLatin1(key))).valueOr({}).value_or(QString());
}

}

// A keyring that cannot be read leaves the fields empty; writing the form back must not erase
// the stored passwords, while a field the person typed in is still written.
TEST_F(SitesFixture, UnreadablePasswordsAreNotErased)
{
    ASSERT_TRUE(keyring->memory.write(CredentialStore::accountFor(siteId, "ftppassword"), "ftp-secret").ok());
    ASSERT_TRUE(
        keyring->memory.write(CredentialStore::accountFor(siteId, "authenticationpassword"), "auth-secret").ok());
    keyring->failReads = true;
    startWithStoredSites({ storedSite() });
    ASSERT_TRUE(manager->selectSiteWithID(siteId));
    EXPECT_EQ(form().text(QStringLiteral("ftppasswordField")), QString());

    form().setText(QStringLiteral("authenticationPassword"), QStringLiteral("typed"));
    manager->synchronise();
    manager->synchronise();
    EXPECT_EQ(stored(keyring->memory, "ftppassword"), QStringLiteral("ftp-secret"));
    EXPECT_EQ(stored(keyring->memory, "authenticationpassword"), QStringLiteral("typed"));
}

// Plain passwords of older sites stay with the site until the store has taken them, and move on
// the first write the store accepts; a typed password the store refuses is not lost either.
TEST_F(SitesFixture, PasswordsTheStoreRefusesAreKept)
{
    keyring->failWrites = true;
    startWithStoredSites({ storedSite({ { "ftppassword", QStringLiteral("plain-secret") } }) });
    EXPECT_EQ(collection->websiteWithID(siteId)->value(QStringLiteral("ftppassword")), QStringLiteral("plain-secret"));
    ASSERT_TRUE(manager->selectSiteWithID(siteId));
    EXPECT_EQ(form().text(QStringLiteral("ftppasswordField")), QStringLiteral("plain-secret"));

    form().setText(QStringLiteral("orphanftppasswordField"), QStringLiteral("typed-while-locked"));
    manager->synchronise();
    EXPECT_EQ(collection->websiteWithID(siteId)->value(QStringLiteral("ftppassword")), QStringLiteral("plain-secret"));
    EXPECT_EQ(collection->websiteWithID(siteId)->value(QStringLiteral("orphanftppassword")),
        QStringLiteral("typed-while-locked"));

    keyring->failWrites = false;
    manager->synchronise();
    EXPECT_EQ(stored(keyring->memory, "ftppassword"), QStringLiteral("plain-secret"));
    EXPECT_EQ(stored(keyring->memory, "orphanftppassword"), QStringLiteral("typed-while-locked"));
    const QVariantMap site = *collection->websiteWithID(siteId);
    for (const QString& key : KstvSiteSettings::passwordKeys())
        EXPECT_FALSE(site.contains(key)) << key.toStdString();
}
