#include "platform/Localiser.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QPointer>
#include <QThread>

#include <array>
#include <atomic>

namespace {

// Texts are asked for on every page (status colours, progress lines), and a lookup through Qt
// converts both texts and takes the translators' lock. Each thread keeps what it looked up; the
// number below changes whenever the application's translators may have changed, and a thread
// whose texts are older drops them.
std::atomic<quint64> translationGeneration { 1 };
// The application object whose translator changes are watched, or null while none is.
std::atomic<const QObject*> watchedApplication { nullptr };

// Sees the application object's language-change event, which Qt sends whenever a translator is
// installed or removed. Lives as a child of the application object, on its thread. A filter on
// the application object sees every event of that thread; it only compares the type.
class TranslatorWatcher final : public QObject {
public:
    explicit TranslatorWatcher(QCoreApplication* application)
        : QObject(application)
    {
        application->installEventFilter(this);
        translationGeneration.fetch_add(1);
        watchedApplication.store(application);
    }

    ~TranslatorWatcher() override
    {
        watchedApplication.store(nullptr);
        translationGeneration.fetch_add(1);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::LanguageChange)
            translationGeneration.fetch_add(1);
        return QObject::eventFilter(watched, event);
    }
};

// The application's thread: watches it once; elsewhere: whether it is watched already.
bool translatorsWatched(QCoreApplication* application)
{
    if (watchedApplication.load() == application)
        return true;
    if (QThread::currentThread() != application->thread())
        return false;
    static QPointer<TranslatorWatcher> watcher;
    if (!watcher || watcher->parent() != application)
        watcher = new TranslatorWatcher(application);
    return true;
}

QString lookUp(const QString& english, const QString& table)
{
    const QByteArray context = (table.isEmpty() ? Localiser::mainTable : table).toUtf8();
    const QByteArray source = english.toUtf8();
    return QCoreApplication::translate(context.constData(), source.constData());
}

// Which of the named tables `table` is; -1 for any other.
int tableIndex(const QString& table)
{
    if (table.isEmpty() || table == Localiser::mainTable)
        return 0;
    if (table == Localiser::kestrovanTable)
        return 1;
    if (table == Localiser::horizontalControlTable)
        return 2;
    return -1;
}

}

QString Localiser::text(const QString& english, const QString& table)
{
    if (english.isEmpty())
        return english;
    // Without a QCoreApplication translate() answers its source text, the English fallback.
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return english;
    const int index = tableIndex(table);
    if (index < 0 || !translatorsWatched(application))
        return lookUp(english, table);

    struct Known {
        quint64 generation = 0;
        std::array<QHash<QString, QString>, 3> tables;
    };
    thread_local Known known;
    const quint64 generation = translationGeneration.load();
    if (known.generation != generation) {
        for (QHash<QString, QString>& texts : known.tables)
            texts.clear();
        known.generation = generation;
    }
    QHash<QString, QString>& texts = known.tables[std::size_t(index)];
    if (const auto found = texts.constFind(english); found != texts.constEnd())
        return found.value();
    const QString translated = lookUp(english, table);
    // A translator installed while this lookup ran has moved the number on: what it answered is
    // kept only when the number still holds.
    if (translationGeneration.load() == generation)
        texts.insert(english, translated);
    return translated;
}
