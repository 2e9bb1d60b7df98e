// The off-screen page server with a real web page in the GUI thread and clients in another
// thread: the lock is served in order, a destroyed client loses it, and a locked page loads,
// reads and runs scripts for its holder only.

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebElement>
#include <QWebFrame>

#include <algorithm>
#include <QThread>
#include <QtTest>

#include <fakewebpage.h>
#include <offscreenpageserver.h>
#include <offscreenwebpage.h>

#include "localwebserver.h"
#include "testmain.h"

namespace {

const QString serverName = QStringLiteral("TestPageServer");

// A page of about 200 KB: news items whose titles carry letters of two UTF-8 bytes.
QByteArray largePage(QStringList &titles)
{
    QByteArray page = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>large</title></head><body><ul>";
    for (int i = 0; page.size() < 200 * 1024; ++i) {
        titles << QStringLiteral("Wiadomość numer %1").arg(i);
        page += "<li class=\"news\"><span class=\"title\">" + titles.last().toUtf8()
            + "</span><p>Lorem ipsum dolor sit amet, consectetur adipiscing elit.</p></li>\n";
    }
    return page + "</ul></body></html>";
}

// A client page living in the client thread, with what it was told; read by the test thread.
class Client
{
public:
    FakeWebPage *page = nullptr;

    template<typename T>
    void add(QList<T> Client::*list, const T &value)
    {
        QMutexLocker lock(&mutex);
        (this->*list) << value;
    }
    template<typename T>
    QList<T> get(QList<T> Client::*list) const
    {
        QMutexLocker lock(&mutex);
        return this->*list;
    }
    QString lastAnswer() const
    {
        QMutexLocker lock(&mutex);
        return answers.isEmpty() ? QString() : answers.last();
    }

    QList<QString> answers;
    QList<QUrl> loaded;
    QList<QVariant> results;
    QList<PageMap> maps;

private:
    mutable QMutex mutex;
};

} // namespace

class TestPageServer : public QObject
{
    Q_OBJECT

private:
    QThread clientThread;
    QScopedPointer<OffscreenPageServer> server;
    LocalWebServer web;

    // Makes a page in the client thread and records its signals there.
    Client *makeClient(QList<Client *> &clients)
    {
        auto *client = new Client;
        clients << client;
        QMetaObject::invokeMethod(
            QAbstractEventDispatcher::instance(&clientThread),
            [client] {
                client->page = new FakeWebPage(serverName);
                FakeWebPage *page = client->page;
                QObject::connect(page, &FakeWebPage::connected, [client] { client->add(&Client::answers, QStringLiteral("connected")); });
                QObject::connect(page, &FakeWebPage::locked, [client] { client->add(&Client::answers, QStringLiteral("locked")); });
                QObject::connect(page, &FakeWebPage::unlocked, [client] { client->add(&Client::answers, QStringLiteral("unlocked")); });
                QObject::connect(page, &FakeWebPage::pageLoaded, [client](QUrl url) { client->add(&Client::loaded, url); });
                QObject::connect(page, &FakeWebPage::javaScriptResult,
                                 [client](QVariant value) { client->add(&Client::results, value); });
                QObject::connect(page, &FakeWebPage::mapReady, [client](PageMap map) { client->add(&Client::maps, map); });
            },
            Qt::BlockingQueuedConnection);
        return client;
    }

    // A client that connected and holds the page's lock; null when the lock did not come.
    Client *makeHolder(QList<Client *> &clients)
    {
        Client *holder = makeClient(clients);
        onClient(holder, [](FakeWebPage *page) {
            page->connectToServer(true);
            page->requestLock();
        });
        const bool locked = QTest::qWaitFor([holder] { return holder->lastAnswer() == QLatin1String("locked"); }, 10000);
        return locked ? holder : nullptr;
    }

    // Runs a call on the client's page in the client thread.
    void onClient(Client *client, std::function<void(FakeWebPage *)> call)
    {
        QMetaObject::invokeMethod(
            QAbstractEventDispatcher::instance(&clientThread), [client, call] { call(client->page); },
            Qt::QueuedConnection);
    }

    void deleteClient(Client *client)
    {
        QMetaObject::invokeMethod(
            QAbstractEventDispatcher::instance(&clientThread), [client] { delete client->page; },
            Qt::BlockingQueuedConnection);
    }

private slots:
    void initTestCase()
    {
        clientThread.start();
        QTRY_VERIFY(QAbstractEventDispatcher::instance(&clientThread));
        QFile fixture(QStringLiteral(FIXTURES_DIR "/pages/news.html"));
        QVERIFY(fixture.open(QIODevice::ReadOnly));
        QVERIFY(web.start());
        web.setPage("/news.html", 200, "text/html; charset=utf-8", fixture.readAll());
    }

    void cleanupTestCase()
    {
        clientThread.quit();
        clientThread.wait();
    }

    void init()
    {
        server.reset(new OffscreenPageServer(serverName));
    }

    void cleanup()
    {
        server.reset();
    }

    void lockIsServedInOrderAndLostWithItsClient()
    {
        QList<Client *> clients;
        Client *first = makeClient(clients);
        Client *second = makeClient(clients);
        Client *third = makeClient(clients);
        for (Client *client : clients) {
            onClient(client, [](FakeWebPage *page) { page->connectToServer(true); });
            QTRY_COMPARE(client->get(&Client::answers), QList<QString>{"connected"});
            onClient(client, [](FakeWebPage *page) { page->requestLock(); });
        }
        QTRY_COMPARE(first->lastAnswer(), QStringLiteral("locked"));
        QTRY_COMPARE(server->getWaitingClients().size(), 2);
        QCOMPARE(second->get(&Client::answers), QList<QString>{"connected"});

        // The waiting second client goes away: it loses its place, the third one is next.
        deleteClient(second);
        QTRY_COMPARE(server->getWaitingClients().size(), 1);
        // The holder goes away: the lock passes on.
        deleteClient(first);
        QTRY_COMPARE(third->lastAnswer(), QStringLiteral("locked"));
        onClient(third, [](FakeWebPage *page) { page->requestUnlock(); });
        QTRY_COMPARE(third->lastAnswer(), QStringLiteral("unlocked"));
        QCOMPARE(server->getLockHolder(), quint64(0));
        deleteClient(third);
        qDeleteAll(clients);
    }

    void holderLoadsReadsAndRunsScripts()
    {
        QList<Client *> clients;
        Client *holder = makeClient(clients);
        Client *other = makeClient(clients);
        onClient(holder, [](FakeWebPage *page) {
            page->connectToServer(true);
            page->requestLock();
        });
        QTRY_COMPARE(holder->lastAnswer(), QStringLiteral("locked"));
        onClient(other, [](FakeWebPage *page) { page->connectToServer(true); });
        QTRY_COMPARE(other->get(&Client::answers), QList<QString>{"connected"});

        const QUrl address = web.url(QStringLiteral("/news.html"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("refused: client"));
        onClient(other, [address](FakeWebPage *page) { page->load(address); });
        onClient(holder, [address](FakeWebPage *page) { page->load(address); });
        QTRY_COMPARE_WITH_TIMEOUT(holder->get(&Client::loaded).size(), 1, 30000);
        QCOMPARE(holder->get(&Client::loaded).first(), address);
        QCOMPARE(web.requestCount("/news.html"), 1);

        onClient(holder, [](FakeWebPage *page) {
            page->requestMap({QStringLiteral("li.news .title"), QStringLiteral("li.news .sender")});
            page->evaluateJavaScript(QStringLiteral("document.title"));
        });
        QTRY_COMPARE(holder->get(&Client::maps).size(), 1);
        QTRY_COMPARE(holder->get(&Client::results).size(), 1);
        const PageMap map = holder->get(&Client::maps).first();
        QCOMPARE(map.value(QStringLiteral("li.news .title")),
                 (QStringList{QStringLiteral("Zdjęcie z wakacji"), QStringLiteral("Nowy wpis <b>na blogu</b>"),
                              QStringLiteral("Urodziny")}));
        QCOMPARE(map.value(QStringLiteral("li.news .sender")).size(), 3);
        QCOMPARE(holder->get(&Client::results).first().toString(), QStringLiteral("Portal news: 3"));
        QVERIFY(other->get(&Client::loaded).isEmpty());
        QVERIFY(other->get(&Client::maps).isEmpty());

        // The next holder starts on a blank page.
        onClient(holder, [](FakeWebPage *page) { page->requestUnlock(); });
        onClient(other, [](FakeWebPage *page) {
            page->requestLock();
            page->requestMap({QStringLiteral("li.news")});
        });
        QTRY_COMPARE(other->get(&Client::maps).size(), 1);
        QVERIFY(other->get(&Client::maps).first().value(QStringLiteral("li.news")).isEmpty());
        for (Client *client : clients)
            deleteClient(client);
        qDeleteAll(clients);
    }

    // A large page reaches the parser in pieces: between them the GUI thread runs other events,
    // which find the list partly built, and the page read at the end is whole.
    void largePageIsParsedBetweenOtherEvents()
    {
        QStringList titles;
        web.setPage("/large.html", 200, "text/html; charset=utf-8", largePage(titles));
        QList<Client *> clients;
        Client *holder = makeHolder(clients);
        QVERIFY(holder);

        QSet<int> seen;
        QTimer sampler;
        sampler.setInterval(0);
        connect(&sampler, &QTimer::timeout, [&] {
            seen << server->getPage()->mainFrame()->findAllElements(QStringLiteral("li.news")).count();
        });
        sampler.start();
        const QUrl address = web.url(QStringLiteral("/large.html"));
        onClient(holder, [address](FakeWebPage *page) { page->load(address); });
        QTRY_COMPARE_WITH_TIMEOUT(holder->get(&Client::loaded).size(), 1, 30000);
        sampler.stop();
        const auto partial = std::count_if(seen.cbegin(), seen.cend(),
                                           [&](int count) { return count > 0 && count < titles.size(); });
        QVERIFY2(partial >= 5, qPrintable(QStringLiteral("list sizes seen while loading: %1").arg(seen.size())));

        onClient(holder, [](FakeWebPage *page) { page->requestMap({QStringLiteral("li.news .title")}); });
        QTRY_COMPARE(holder->get(&Client::maps).size(), 1);
        QCOMPARE(holder->get(&Client::maps).first().value(QStringLiteral("li.news .title")), titles);
        for (Client *client : clients)
            deleteClient(client);
        qDeleteAll(clients);
    }

    // A page's synchronous request is answered at once, with the whole body.
    void synchronousRequestsAreAnswered()
    {
        QStringList titles;
        const QByteArray body = largePage(titles);
        QTemporaryDir folder;
        QFile file(folder.filePath(QStringLiteral("large.html")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(body);
        file.close();
        QList<Client *> clients;
        Client *holder = makeHolder(clients);
        QVERIFY(holder);
        const QUrl base = QUrl::fromLocalFile(folder.filePath(QStringLiteral("index.html")));
        onClient(holder, [base](FakeWebPage *page) {
            page->setHtml(QStringLiteral("<html><body></body></html>"), base);
            page->evaluateJavaScript(QStringLiteral("var request = new XMLHttpRequest();"
                                                    "request.open('GET', 'large.html', false); request.send();"
                                                    "request.responseText.length"));
        });
        QTRY_COMPARE(holder->get(&Client::results).size(), 1);
        QCOMPARE(holder->get(&Client::results).first().toInt(), QString::fromUtf8(body).size());
        for (Client *client : clients)
            deleteClient(client);
        qDeleteAll(clients);
    }

    void noServerAnswersDisconnected()
    {
        server.reset();
        FakeWebPage page(serverName);
        QSignalSpy disconnected(&page, &FakeWebPage::disconnected);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("No page server named"));
        page.connectToServer(true);
        QCOMPARE(disconnected.count(), 1);
    }
};

HOLLET_TEST_MAIN(TestPageServer)
#include "tst_pageserver.moc"
