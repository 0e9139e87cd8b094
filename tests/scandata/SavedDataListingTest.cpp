/*
 * Builds folders of real and broken property list files and checks how SavedDataListing reads them
 * and what SavedDataRemoval agrees to remove. The helpers write files, serialise values and stream
 * a binary file record by record; the tests then compare rows, size texts and the files left on
 * disk. The removal test also looks into the trash folder, so it depends on XDG_DATA_HOME being
 * set.
 */
#include "scandata/SavedDataListing.h"
#include "scandata/SavedDataRemoval.h"

#include "platform/BinaryPropertyListWriter.h"
#include "platform/PropertyList.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A failed ASSERT leaves only this helper. The test is marked as failed but carries on, possibly
// without the file.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// On failure the test is marked as failed and empty bytes are returned, so the caller can go on.
QByteArray serialised(const QVariant& value, PropertyList::Format format)
{
    Result<QByteArray> bytes = PropertyList::serialize(value, format);
    EXPECT_TRUE(bytes.ok());
    return bytes.valueOr({});
}

// A streamed scan data file with many records before the site's keys, as the writer lays it out.
QByteArray streamedScanData(const QString& siteId, const QString& siteName, int records)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    BinaryPropertyListWriter writer(&buffer);
    std::vector<BinaryPropertyListWriter::ObjectRef> urls;
    for (int i = 0; i < records; ++i) {
        const auto key = writer.addSharedString(QStringLiteral("linkUrl"));
        const auto value = writer.addString(QStringLiteral("https://www.example.com/%1").arg(i));
        // Keys and values are two lists matched by position, here with one entry each.
        urls.push_back(writer.addDictionary(std::vector { key }, std::vector { value }));
    }
    // Written after all the records, so the site's id and name lie far into the file; with 3000
    // records a reader that looks only at its beginning would not find them.
    const std::vector keys { writer.addString(QStringLiteral("KstvUrls")),
        writer.addString(QStringLiteral("selectedSiteID")), writer.addString(QStringLiteral("selectedSiteName")) };
    const std::vector values { writer.addArray(urls), writer.addString(siteId), writer.addString(siteName) };
    // The root dictionary comes last because it refers to objects already written; finish() is
    // told which object is the root. The buffer is complete only after this call.
    EXPECT_TRUE(writer.finish(writer.addDictionary(keys, values)).ok());
    return buffer.data();
}

} // namespace

// The listing shows each "*.plist" of the folder with its site, the site's date and the size;
// files that are not scan data get an empty row, other extensions none.
TEST(SavedDataListing, ListsTheAutosaveFolder)
{
    QTemporaryDir folder;
    const QDir dir(folder.path());
    const QVariantMap site { { "selectedSiteID", "20240101-000001" }, { "selectedSiteName", "Example" },
        { "KstvUrls", QVariantList() } };
    writeBytes(
        dir.filePath("a-binary.plist"), streamedScanData("20240101-000001", QStringLiteral("Exämple 日本"), 3000));
    writeBytes(dir.filePath("b-xml.plist"), serialised(site, PropertyList::Format::Xml));
    // In a keyed archive a PlistUid is an index into "$objects". The root is 1, the dictionary;
    // its keys 2 and 3 are "selectedSiteID" and "selectedSiteName", its values 4 and 5 are
    // "20230505-101010" and "Old site", and 6 is the class entry. Adding or moving an object means
    // renumbering these.
    const QVariantMap archive {
        { "$archiver", "NSKeyedArchiver" },
        { "$top", QVariantMap { { "root", QVariant::fromValue(PlistUid { 1 }) } } },
        { "$objects",
            QVariantList { "$null",
                QVariantMap {
                    { "NS.keys",
                        QVariantList { QVariant::fromValue(PlistUid { 2 }), QVariant::fromValue(PlistUid { 3 }) } },
                    { "NS.objects",
                        QVariantList { QVariant::fromValue(PlistUid { 4 }), QVariant::fromValue(PlistUid { 5 }) } },
                    { "$class", QVariant::fromValue(PlistUid { 6 }) } },
                "selectedSiteID", "selectedSiteName", "20230505-101010", "Old site",
                QVariantMap { { "$classname", "NSDictionary" } } } },
    };
    writeBytes(dir.filePath("c-archive.plist"), serialised(archive, PropertyList::Format::Binary));
    // Valid data, yet it gets no row: the extension is matched with its case.
    writeBytes(dir.filePath("d-capitals.PLIST"), serialised(site, PropertyList::Format::Binary));
    writeBytes(dir.filePath("e-garbage.plist"), QByteArray("not a property list"));
    QByteArray truncated = streamedScanData("x", "y", 10);
    // A binary property list keeps its trailer at the very end, so cutting 20 bytes breaks the
    // file although its start still looks right.
    truncated.chop(20);
    writeBytes(dir.filePath("f-truncated.plist"), truncated);
    // Has an id but no name, and that is enough to make its row an empty one.
    writeBytes(dir.filePath("g-nameless.plist"),
        serialised(QVariantMap { { "selectedSiteID", "1" } }, PropertyList::Format::Binary));
    writeBytes(dir.filePath("h-backup.plist.bak"), serialised(site, PropertyList::Format::Binary));

    const QDateTime scanned(QDate(2024, 2, 3), QTime(4, 5, 6));
    // The callback stands in for the site list: it knows one id and gives an invalid date for any
    // other, which becomes an empty date text.
    const QList<SavedDataRow> rows = SavedDataListing::list(folder.path(),
        [&](const QString& siteId) { return siteId == QLatin1String("20240101-000001") ? scanned : QDateTime(); });
    // Eight files less "d-capitals.PLIST" and "h-backup.plist.bak" leave six rows, in order of
    // file name.
    ASSERT_EQ(rows.size(), 6);
    EXPECT_EQ(rows[0].selectedSiteName, QStringLiteral("Exämple 日本"));
    EXPECT_EQ(rows[0].selectedSiteID, QStringLiteral("20240101-000001"));
    EXPECT_EQ(rows[0].fullPath, dir.filePath("a-binary.plist"));
    EXPECT_EQ(rows[0].size, quint64(QFileInfo(dir.filePath("a-binary.plist")).size()));
    EXPECT_EQ(rows[0].dateStamp, SavedDataListing::formatSiteDate(scanned));
    EXPECT_FALSE(rows[0].dateStamp.isEmpty());
    EXPECT_EQ(rows[1].selectedSiteName, QStringLiteral("Example"));
    EXPECT_EQ(rows[2].selectedSiteName, QStringLiteral("Old site"));
    EXPECT_EQ(rows[2].selectedSiteID, QStringLiteral("20230505-101010"));
    EXPECT_EQ(rows[2].dateStamp, QString()) << "a site no longer in the list has no date";
    // These are the garbage, truncated and nameless files: each keeps its row but has neither data
    // nor size.
    for (int empty : { 3, 4, 5 }) {
        EXPECT_FALSE(rows[empty].hasFileData()) << empty;
        EXPECT_FALSE(rows[empty].size.has_value()) << empty;
    }
    // A missing folder gives an empty list, and the empty callback is not needed for it.
    EXPECT_TRUE(SavedDataListing::list(QDir(folder.path()).filePath("missing"), {}).isEmpty());
}

// Size texts in decimal units, with 64-bit sizes.
TEST(SavedDataListing, SizeTexts)
{
    // The limit itself still belongs to the smaller unit: 1'000'000 is "1000.0 kb" and one byte
    // more is "1.0 Mb". Gb is the largest unit, so 5'000'000'000'000 stays "5000.0 Gb". The last
    // value does not fit in 32 bits.
    const std::pair<quint64, const char*> cases[] = {
        { 0, "0 bytes" },
        { 512, "512 bytes" },
        { 1000, "1000 bytes" },
        { 1500, "1.5 kb" },
        { 1'000'000, "1000.0 kb" },
        { 1'000'001, "1.0 Mb" },
        { 2'500'000'000, "2.5 Gb" },
        { 5'000'000'000'000, "5000.0 Gb" },
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(SavedDataListing::formatFileSize(bytes), QLatin1String(text)) << bytes;
}

// Removal goes to the trash or deletes, and only ever touches a "*.plist" directly inside the
// autosave folder.
TEST(SavedDataRemoval, TrashDeleteAndConfinement)
{
    QTemporaryDir root;
    const QDir dir(root.path());
    ASSERT_TRUE(dir.mkpath("autosaveV8/sub"));
    const QString folder = dir.filePath("autosaveV8");
    const QString trashed = dir.filePath("autosaveV8/trashed.plist");
    const QString deleted = dir.filePath("autosaveV8/deleted.plist");
    const QString outside = dir.filePath("outside.plist");
    const QString nested = dir.filePath("autosaveV8/sub/nested.plist");
    const QString other = dir.filePath("autosaveV8/notes.txt");
    for (const QString& path : { trashed, deleted, outside, nested, other })
        writeBytes(path, "x");
    // A link inside the folder that leads to "sub", so "linked/nested.plist" reaches the nested
    // file by another path.
    ASSERT_TRUE(QFile::link(dir.filePath("autosaveV8/sub"), dir.filePath("autosaveV8/linked")));

    ASSERT_TRUE(SavedDataRemoval::remove(folder, trashed, SavedDataRemoval::Removal::MoveToTrash).ok());
    EXPECT_FALSE(QFile::exists(trashed));
    EXPECT_TRUE(QFile::exists(qEnvironmentVariable("XDG_DATA_HOME") + "/Trash/files/trashed.plist"));
    ASSERT_TRUE(SavedDataRemoval::remove(folder, deleted, SavedDataRemoval::Removal::Permanently).ok());
    EXPECT_FALSE(QFile::exists(deleted));
    // Permanent removal must not leave a copy in the trash.
    EXPECT_FALSE(QFile::exists(qEnvironmentVariable("XDG_DATA_HOME") + "/Trash/files/deleted.plist"));

    // In order: a file beside the folder, the same one through "..", a file in a subfolder, that
    // one through the link, a wrong extension, an empty path and a file that does not exist.
    const QString refused[] = { outside, folder + "/../outside.plist", nested, folder + "/linked/nested.plist", other,
        QString(), folder + "/missing.plist" };
    for (const QString& path : refused)
        EXPECT_FALSE(SavedDataRemoval::remove(folder, path, SavedDataRemoval::Removal::Permanently).ok())
            << path.toStdString();
    // An error alone is not enough: the files behind the refused paths must still be there.
    for (const QString& path : { outside, nested, other })
        EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
}
