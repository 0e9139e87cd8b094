#include "platform/AppPaths.h"
#include "platform/Log.h"

#include "../support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

// The data folder and its subfolders live under the XDG data folder and are made on demand.
TEST(AppPaths, FoldersFollowXdgAndAreCreatedOnDemand)
{
    TestSupport::IsolatedHome home;
    EXPECT_EQ(AppPaths::dataFolder(), home.path() + "/data/Tarvelin 7");
    EXPECT_EQ(AppPaths::configFolder(), home.path() + "/config/tarvelin");
    EXPECT_FALSE(QFileInfo::exists(AppPaths::dataFolder()));

    const std::pair<AppPaths::Subfolder, const char*> subfolders[] = {
        { AppPaths::Subfolder::Temp, "temp" },
        { AppPaths::Subfolder::Archive, "archive" },
        { AppPaths::Subfolder::AutosaveV8, "autosaveV8" },
        { AppPaths::Subfolder::Thumbs, "thumbs" },
    };
    for (const auto& [subfolder, name] : subfolders) {
        const Result<QString> path = AppPaths::ensureSubfolder(subfolder);
        ASSERT_TRUE(path.ok()) << name;
        EXPECT_EQ(path.value(), home.path() + "/data/Tarvelin 7/" + name);
        EXPECT_TRUE(QFileInfo(path.value()).isDir()) << name;
        EXPECT_TRUE(AppPaths::ensureSubfolder(subfolder).ok()) << "second call " << name;
    }

    QFile blocker(home.path() + "/file");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_EQ(AppPaths::ensureFolder(home.path() + "/file").error().kind, ErrorKind::Io);
}

// A test program never reaches the account's own folders: its home, settings, data and log sit in
// a temporary folder of its own.
TEST(AppPaths, TestsRunInATemporaryHome)
{
    const passwd* account = getpwuid(getuid());
    ASSERT_NE(account, nullptr);
    const QString accountHome = QDir::cleanPath(QFile::decodeName(account->pw_dir));
    const QString temporary = QDir::cleanPath(QDir::tempPath()) + QLatin1Char('/');
    for (const QString& folder :
        { QDir::homePath(), AppPaths::dataFolder(), AppPaths::configFolder(), Log::filePath() }) {
        EXPECT_TRUE(folder.startsWith(temporary)) << folder.toStdString();
        EXPECT_FALSE(folder.startsWith(accountHome + QLatin1Char('/')) || folder == accountHome)
            << folder.toStdString();
    }
}

// An atomic write creates the parent folder and replaces the whole file; a failed write leaves
// the old content.
TEST(AppPaths, AtomicWrites)
{
    TestSupport::IsolatedHome home;
    const QString path = home.path() + "/a/b/file.txt";
    ASSERT_TRUE(AppPaths::writeFileAtomically(path, "first version, longer").ok());
    ASSERT_TRUE(AppPaths::writeFileAtomically(path, "second").ok());
    EXPECT_EQ(AppPaths::readFile(path).value(), "second");

    // A folder where the file should be cannot be replaced.
    QDir().mkpath(home.path() + "/folder");
    EXPECT_FALSE(AppPaths::writeFileAtomically(home.path() + "/folder", "x").ok());
    EXPECT_EQ(AppPaths::readFile(home.path() + "/missing").error().kind, ErrorKind::NotFound);
}

// Free space is known for existing folders and for paths still to be made.
TEST(AppPaths, FreeSpace)
{
    TestSupport::IsolatedHome home;
    EXPECT_GT(AppPaths::freeSpace(home.path()), 0);
    EXPECT_GT(AppPaths::freeSpace(home.path() + "/not/yet/made"), 0);
    // In bytes, as the volume itself reports them (other processes may write meanwhile).
    const double reported = double(QStorageInfo(home.path()).bytesAvailable());
    EXPECT_NEAR(double(AppPaths::freeSpace(home.path())), reported, 256.0 * 1024 * 1024);
    EXPECT_FALSE(AppPaths::downloadsFolder().isEmpty());
}
