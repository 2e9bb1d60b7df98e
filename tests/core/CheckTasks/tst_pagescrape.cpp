// One scrape end to end: a portal's processor runs on the real off-screen page in the GUI
// thread while the scraper task lives in a check thread, and each news item on a local
// fixture page reaches the account as a community event.

#include <QFile>
#include <QThread>
#include <QtTest>

#include <offscreenpageserver.h>

#include "Community/cmessageevent.h"
#include "checktaskfakes.h"
#include "localwebserver.h"
#include "testmain.h"

namespace {

// Reads the news list of the portal's page into message events.
class NewsProcessor : public Community::Retriever
{
    Q_OBJECT
public:
    NewsProcessor(QWeakPointer<CommunityPlugin> plugin, QUrl address)
        : Retriever(plugin)
        , address(address)
    {
    }

    void start() override
    {
        Retriever::start();
        load(address);
    }
    void onPageLoaded(QUrl) override
    {
        if (isRunning())
            requestMap({QStringLiteral("li.news .sender"), QStringLiteral("li.news .title")});
    }
    void onMap(QHash<QString, QStringList> map) override
    {
        if (!isRunning())
            return;
        const QStringList senders = map.value(QStringLiteral("li.news .sender"));
        const QStringList titles = map.value(QStringLiteral("li.news .title"));
        if (senders.isEmpty() || senders.size() != titles.size()) {
            finish(StatusError);
            return;
        }
        for (int i = 0; i < senders.size(); ++i) {
            auto *event = new CommunityEvent::MessageEvent(QStringLiteral("portal::tester"),
                                                           CommunityEvent::Event::NotificationType(1));
            event->setSender(senders.at(i));
            event->setTopic(titles.at(i));
            emitEvent(event);
        }
        finish(StatusOK);
    }

private:
    QUrl address;
};

class NewsScrapper : public CheckTaskPageScrapper
{
    Q_OBJECT
public:
    NewsScrapper(QWeakPointer<CommunityPlugin> plugin, QUrl address)
        : CheckTaskPageScrapper(QWeakPointer<TimeoutPlugin>(plugin))
        , account(plugin)
        , address(address)
    {
    }

    PageProcessor *createPageProcessor() override { return new NewsProcessor(account, address); }

private:
    QWeakPointer<CommunityPlugin> account;
    QUrl address;
};

} // namespace

class TestPageScrape : public QObject
{
    Q_OBJECT

private slots:
    void scrapeOfALocalPage_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QStringList>("topics");
        QTest::addColumn<bool>("ok");
        QTest::newRow("news page") << QByteArray("/news.html")
                                   << QStringList{"Zdjęcie z wakacji", "Nowy wpis <b>na blogu</b>", "Urodziny"} << true;
        QTest::newRow("missing page") << QByteArray("/gone.html") << QStringList{} << false;
    }

    void scrapeOfALocalPage()
    {
        QFETCH(QByteArray, path);
        QFETCH(QStringList, topics);
        QFETCH(bool, ok);
        LocalWebServer web;
        QVERIFY(web.start());
        QFile fixture(QStringLiteral(FIXTURES_DIR "/pages/news.html"));
        QVERIFY(fixture.open(QIODevice::ReadOnly));
        web.setPage("/news.html", 200, "text/html; charset=utf-8", fixture.readAll());
        OffscreenPageServer server(CheckTaskWebPage::serverName());

        QThread checkThread;
        checkThread.start();
        QSharedPointer<TestCommunityPlugin> plugin =
            (new TestCommunityPlugin)->toSharedPointer().staticCast<TestCommunityPlugin>();
        QMutex mutex;
        QStringList received;
        connect(plugin.data(), &CommunityPlugin::retrievedEvent, plugin.data(),
                [&](QSharedPointer<CommunityEvent::Event> event, QSharedPointer<CommunityPlugin>) {
                    QMutexLocker lock(&mutex);
                    received << event.dynamicCast<CommunityEvent::MessageEvent>()->getTopic();
                },
                Qt::DirectConnection);
        std::atomic<int> finishes{0};
        std::atomic<bool> succeeded{false};
        connect(plugin.data(), &TimeoutPlugin::checkFinished, plugin.data(), [&] { ++finishes; },
                Qt::DirectConnection);
        connect(plugin.data(), &Plugin::connectionOK, plugin.data(), [&] { succeeded = true; },
                Qt::DirectConnection);
        QSharedPointer<NewsScrapper> task =
            QSharedPointer<NewsScrapper>::create(plugin.staticCast<CommunityPlugin>().toWeakRef(), web.url(QString::fromLatin1(path)));
        task->migrateToThread(&checkThread);
        NewsScrapper *target = task.data();
        QMetaObject::invokeMethod(target, [target] { target->start(); }, Qt::QueuedConnection);
        QTRY_COMPARE_WITH_TIMEOUT(finishes.load(), 1, 60000);
        QCOMPARE(succeeded.load(), ok);
        {
            QMutexLocker lock(&mutex);
            QCOMPARE(received, topics);
        }
        QCOMPARE(server.getLockHolder(), quint64(0));

        QMetaObject::invokeMethod(QAbstractEventDispatcher::instance(&checkThread), [&] {
            task.reset();
            plugin.reset();
        }, Qt::BlockingQueuedConnection);
        checkThread.quit();
        checkThread.wait();
    }
};

HOLLET_TEST_MAIN(TestPageScrape)
#include "tst_pagescrape.moc"
