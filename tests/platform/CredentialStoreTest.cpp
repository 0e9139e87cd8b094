#include "TestSupport.h"

#include "platform/CredentialStore.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Hides the session bus for the life of the object, as on a machine without a keyring.
class NoSessionBus {
public:
    NoSessionBus()
        : m_bus(qgetenv("DBUS_SESSION_BUS_ADDRESS"))
        , m_runtime(qgetenv("XDG_RUNTIME_DIR"))
    {
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        qunsetenv("XDG_RUNTIME_DIR");
    }
    ~NoSessionBus()
    {
        if (!m_bus.isNull())
            qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus);
        if (!m_runtime.isNull())
            qputenv("XDG_RUNTIME_DIR", m_runtime);
    }

private:
    QByteArray m_bus;
    QByteArray m_runtime;
};

}

// Entries are kept per owner id and key; an empty secret removes the entry.
TEST(CredentialStore, EntriesPerOwnerAndKey)
{
    auto backend = std::make_unique<CredentialStore::MemoryBackend>();
    CredentialStore::MemoryBackend* memory = backend.get();
    CredentialStore store(std::move(backend));

    ASSERT_TRUE(store.setPassword(QStringLiteral("site-a"), QStringLiteral("ftppassword"), QStringLiteral("one")).ok());
    ASSERT_TRUE(store.setPassword(QStringLiteral("site-b"), QStringLiteral("ftppassword"), QStringLiteral("two")).ok());
    ASSERT_TRUE(
        store.setPassword(QStringLiteral("site-a"), QStringLiteral("orphanftppassword"), QStringLiteral("three")).ok());
    EXPECT_EQ(store.password(QStringLiteral("site-a"), QStringLiteral("ftppassword")), QStringLiteral("one"));
    EXPECT_EQ(store.password(QStringLiteral("site-b"), QStringLiteral("ftppassword")), QStringLiteral("two"));
    EXPECT_EQ(store.password(QStringLiteral("site-c"), QStringLiteral("ftppassword")), QString());
    EXPECT_FALSE(store.setPassword(QString(), QStringLiteral("ftppassword"), QStringLiteral("x")).ok());

    ASSERT_TRUE(store.setPassword(QStringLiteral("site-a"), QStringLiteral("ftppassword"), QString()).ok());
    EXPECT_FALSE(store.hasPassword(QStringLiteral("site-a"), QStringLiteral("ftppassword")));
    EXPECT_EQ(memory->count(), 2);
}

// Copying an owner's entries replaces the target's, including removing what the source lacks;
// removing an owner's keys leaves other owners alone.
TEST(CredentialStore, CopyAndRemoveOwners)
{
    CredentialStore store(std::make_unique<CredentialStore::MemoryBackend>());
    const QStringList keys { QStringLiteral("ftppassword"), QStringLiteral("authenticationpassword") };
    ASSERT_TRUE(store.setPassword(QStringLiteral("from"), QStringLiteral("ftppassword"), QStringLiteral("f")).ok());
    ASSERT_TRUE(
        store.setPassword(QStringLiteral("to"), QStringLiteral("authenticationpassword"), QStringLiteral("stale"))
            .ok());

    ASSERT_TRUE(store.copyPasswords(QStringLiteral("from"), QStringLiteral("to"), keys).ok());
    EXPECT_EQ(store.password(QStringLiteral("to"), QStringLiteral("ftppassword")), QStringLiteral("f"));
    EXPECT_FALSE(store.hasPassword(QStringLiteral("to"), QStringLiteral("authenticationpassword")));

    ASSERT_TRUE(store.removePasswords(QStringLiteral("from"), keys).ok());
    EXPECT_FALSE(store.hasPassword(QStringLiteral("from"), QStringLiteral("ftppassword")));
    EXPECT_TRUE(store.hasPassword(QStringLiteral("to"), QStringLiteral("ftppassword")));
}

// Owner ids and keys cannot run into each other in the account text.
TEST(CredentialStore, AccountTextsAreDistinct)
{
    EXPECT_NE(CredentialStore::accountFor(QStringLiteral("a/b"), QStringLiteral("c")),
        CredentialStore::accountFor(QStringLiteral("a"), QStringLiteral("b/c")));
}

// Without a session bus the store keeps secrets in a file only the user may read, so they
// survive a restart; a damaged file is left for the person to mend, not overwritten.
TEST(CredentialStore, FallsBackToAUserOnlyFileWithoutKeyring)
{
    TestSupport::IsolatedHome home;
    NoSessionBus noBus;
    {
        CredentialStore store;
        ASSERT_TRUE(
            store.setPassword(QStringLiteral("site"), QStringLiteral("ftppassword"), QStringLiteral("secret")).ok());
        EXPECT_TRUE(store.isPersistent());
        EXPECT_EQ(store.plainFilePath(), CredentialStore::FileBackend::defaultPath());
    }
    const QString path = CredentialStore::FileBackend::defaultPath();
    EXPECT_TRUE(path.startsWith(home.path()));
    EXPECT_EQ(
        QFileInfo(path).permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ReadOwner | QFile::WriteOwner),
        QFile::Permissions());
    EXPECT_TRUE(QDir(QFileInfo(path).absolutePath()).entryList({ QStringLiteral(".site-passwords-*") }).isEmpty());

    CredentialStore restarted;
    EXPECT_EQ(restarted.password(QStringLiteral("site"), QStringLiteral("ftppassword")), QStringLiteral("secret"));
    ASSERT_TRUE(restarted.removePassword(QStringLiteral("site"), QStringLiteral("ftppassword")).ok());
    EXPECT_EQ(CredentialStore().password(QStringLiteral("site"), QStringLiteral("ftppassword")), QString());

    QFile damaged(path);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    damaged.write("{ not json");
    damaged.close();
    CredentialStore afterDamage;
    EXPECT_FALSE(afterDamage.readPassword(QStringLiteral("site"), QStringLiteral("ftppassword")).ok());
    EXPECT_FALSE(
        afterDamage.setPassword(QStringLiteral("site"), QStringLiteral("ftppassword"), QStringLiteral("new")).ok());
    ASSERT_TRUE(damaged.open(QIODevice::ReadOnly));
    EXPECT_EQ(damaged.readAll(), QByteArray("{ not json"));
}
