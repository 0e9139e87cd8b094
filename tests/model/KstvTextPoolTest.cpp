#include "model/KstvTextPool.h"

#include <gtest/gtest.h>

#include <thread>

// Equal short texts share one copy of their characters, whichever thread met them first;
// empty and long texts are handed back as they are.
TEST(KstvTextPool, EqualTextsShareTheirCharactersAcrossThreads)
{
    const QString first = KstvTextPool::intern(QStringLiteral("text pool ") + QString::number(20261218));
    EXPECT_EQ(first, QStringLiteral("text pool 20261218"));

    QString fromWorker;
    QString fromWorkerAgain;
    std::thread worker([&] {
        fromWorker = KstvTextPool::intern(QStringLiteral("text pool ") + QString::number(20261218));
        fromWorkerAgain = KstvTextPool::intern(QStringLiteral("text pool ") + QString::number(20261218));
    });
    worker.join();
    EXPECT_EQ(fromWorker.constData(), first.constData());
    EXPECT_EQ(fromWorkerAgain.constData(), first.constData());
    EXPECT_EQ(
        KstvTextPool::intern(QStringLiteral("text pool ") + QString::number(20261218)).constData(), first.constData());

    EXPECT_TRUE(KstvTextPool::intern(QString()).isNull());
    const QString longText(KstvTextPool::maximumLength + 1, u'x');
    EXPECT_EQ(KstvTextPool::intern(longText).constData(), longText.constData());
}
