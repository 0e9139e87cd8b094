#include "platform/PdfDocument.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

// Links come in page order with their kinds, targets and rectangles; the text under a rectangle
// is found.
TEST(PdfDocument, ListsLinksAndTextUnderThem)
{
    const QByteArray bytes = TestSupport::readTestData(
        QStringLiteral(TARVELIN_SOURCE_DIR "/tests/parse/data"), QStringLiteral("KstvPDFParser-links.pdf"));
    ASSERT_FALSE(bytes.isEmpty());
    const std::unique_ptr<PdfDocument> document = PdfDocument::fromData(bytes);
    ASSERT_TRUE(document);
    EXPECT_EQ(document->pageCount(), 2);
    EXPECT_EQ(document->pageSize(0), QSizeF(612, 792));

    const QList<PdfLink> links = document->links();
    ASSERT_EQ(links.size(), 4);
    EXPECT_EQ(links[0].kind, PdfLink::Kind::Uri);
    EXPECT_EQ(links[0].uri, QStringLiteral("https://example.com/"));
    EXPECT_EQ(links[1].uri, QStringLiteral("https://example.com/docs/"));
    EXPECT_EQ(links[2].kind, PdfLink::Kind::GoTo);
    EXPECT_EQ(links[2].destinationPage, 1);
    EXPECT_EQ(links[3].pageIndex, 1);

    // The docs link spans x 72.. on a baseline at 650 from the bottom: 792 - 650 - 10 from the top.
    EXPECT_NEAR(links[1].rectInPoints.left(), 72, 0.5);
    EXPECT_NEAR(links[1].rectInPoints.top(), 132, 0.5);
    EXPECT_EQ(document->textInRect(0, links[1].rectInPoints.adjusted(-2, -2, 2, 2)).trimmed(),
        QStringLiteral("Read the docs"));
    EXPECT_TRUE(document->textInRect(5, links[1].rectInPoints).isEmpty());
}

// Bytes that are not a PDF give no document.
TEST(PdfDocument, RejectsOtherBytes)
{
    EXPECT_FALSE(PdfDocument::fromData(QByteArray()));
    EXPECT_FALSE(PdfDocument::fromData(QByteArrayLiteral("<html>not a pdf</html>")));
}
