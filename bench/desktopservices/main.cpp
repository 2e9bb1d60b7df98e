// Desktop services, each against a floor measured in the same run:
// - a page's 500 requests through BrowsingAccessManager to a local server, against a plain
//   QNetworkAccessManager: goal within 1.1x;
// - 10,000 incoming messages through the hub to the sound manager (sounds on), against a
//   bare slot on the same signal: goal within 2x and under 50 us per message;
// - one idle poll without a change of state: goal under 20 us.

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QtCrypto>

#include <algorithm>
#include <cstdio>

#include <baseutils.h>
#include <idlesource.h>

#include "browsingaccessmanager.h"
#include "eventproxy.h"
#include "eventproxyfactory.h"
#include "idletimer.h"
#include "localwebserver.h"
#include "settings.h"
#include "settingstestutil.h"
#include "soundmanager.h"
#include "soundsettings.h"
#include "testaccount.h"
#include "testsound.h"
#include "utils.h"

namespace {

constexpr int pageRequests = 500;
constexpr int messages = 10000;
constexpr int polls = 100000;
constexpr int rounds = 5;
constexpr int pageRounds = 15;

class BareReceiver : public QObject
{
    Q_OBJECT
public slots:
    void onProtocolMessage(ProtocolEvent::MessageEvent event) { sink += event.getType(); }

public:
    qint64 sink = 0;
};

// Lets the bench call the poll the timer runs once a second.
class PolledTimer : public IdleTimer
{
public:
    using IdleTimer::onTimer;
};

double median(QVector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// Milliseconds for all of a page's requests, sent at once, to come back; issuing adds the
// milliseconds spent handing them to the manager.
double loadPage(QNetworkAccessManager &manager, const QUrl &resource, double *issuing = nullptr)
{
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    int finished = 0;
    int failed = 0;
    for (int i = 0; i < pageRequests; ++i) {
        QUrl url = resource;
        url.setQuery(QStringLiteral("n=%1").arg(i));
        QNetworkReply *reply = manager.get(QNetworkRequest(url));
        QObject::connect(reply, &QNetworkReply::finished, &loop, [&, reply] {
            failed += reply->error() != QNetworkReply::NoError;
            reply->deleteLater();
            if (++finished == pageRequests)
                loop.quit();
        });
    }
    if (issuing)
        *issuing += clock.nsecsElapsed() / 1e6;
    loop.exec();
    if (failed)
        fprintf(stderr, "%d requests failed\n", failed);
    return clock.nsecsElapsed() / 1e6;
}

// Microseconds per message relayed by the hub.
double relayMessages(EventProxy *hub, const ProtocolEvent::MessageEvent &event)
{
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < messages; ++i)
        hub->onProtocolMessage(event);
    return clock.nsecsElapsed() / 1e3 / messages;
}

} // namespace

int main(int argc, char *argv[])
{
    QCA::Initializer qcaInit;
    QApplication app(argc, argv);
    QTemporaryDir scratch;
    BaseUtils::setProfilesDir(scratch.path() + QStringLiteral("/profiles"));
    BaseUtils::setDataDir(scratch.path() + QStringLiteral("/data"));
    Settings::createInstance(SettingsTest::offlineDriver(), QStringLiteral("bench"));
    EventProxy *hub = EventProxyFactory::getInstance();

    // Requests of a page.
    LocalWebServer web;
    if (!web.start())
        return 1;
    web.setPage("/resource", 200, "text/plain", QByteArray(512, 'x'));
    QVector<double> plainTimes;
    QVector<double> browsingTimes;
    double plainIssuing = 0;
    double browsingIssuing = 0;
    const QUrl resource = web.url(QStringLiteral("/resource"));
    {
        // One page each first, so that neither pays for the first connections of the run.
        QNetworkAccessManager plain;
        BrowsingAccessManager browsing;
        loadPage(plain, resource);
        loadPage(browsing, resource);
    }
    for (int round = 0; round < pageRounds; ++round) {
        QNetworkAccessManager plain;
        BrowsingAccessManager browsing;
        // Taking turns at going first, so that neither always meets a busier machine.
        if (round % 2) {
            plainTimes << loadPage(plain, resource, &plainIssuing);
            browsingTimes << loadPage(browsing, resource, &browsingIssuing);
        } else {
            browsingTimes << loadPage(browsing, resource, &browsingIssuing);
            plainTimes << loadPage(plain, resource, &plainIssuing);
        }
    }
    // The fastest of each: the figure least disturbed by other work on the machine.
    const double plainPage = *std::min_element(plainTimes.cbegin(), plainTimes.cend());
    const double browsingPage = *std::min_element(browsingTimes.cbegin(), browsingTimes.cend());
    printf("page of %d requests: plain %.1f ms, browsing %.1f ms, ratio %.2f (goal <= 1.1); "
           "handing them over: plain %.2f ms, browsing %.2f ms\n",
           pageRequests, plainPage, browsingPage, browsingPage / plainPage, plainIssuing / pageRounds,
           browsingIssuing / pageRounds);

    // Incoming messages.
    TestSound::writeWav(Utils::dataSubdirectory(QStringLiteral("sounds")) + SoundSettings::getInstance()->getImSound());
    const QSharedPointer<ProtocolPlugin> account = TestAccount::make(QStringLiteral("bench"), QStringLiteral("gg"), false);
    const ProtocolEvent::MessageEvent event(account.toWeakRef(), QDateTime::currentDateTime(), {},
                                            QStringLiteral("ala"), QStringLiteral("own"),
                                            QStringLiteral("hello"),
                                            ProtocolEvent::MessageEvent::MessageTypeChat, true);
    QVector<double> bareTimes;
    QVector<double> soundTimes;
    int played = 0;
    for (int round = 0; round < rounds; ++round) {
        {
            BareReceiver bare;
            QObject::connect(hub, &EventProxy::protocolMessage, &bare, &BareReceiver::onProtocolMessage);
            bareTimes << relayMessages(hub, event);
        }
        SoundManager sounds;
        soundTimes << relayMessages(hub, event);
        // Outside the timing: the message did make a sound.
        QObject::connect(&sounds, &SoundManager::played, [&played] { ++played; });
        hub->onProtocolMessage(event);
    }
    const double bare = median(bareTimes);
    const double sound = median(soundTimes);
    printf("incoming message: bare slot %.2f us, sound manager %.2f us (a sound in %d of %d checks), "
           "ratio %.2f (goal <= 2, under 50 us)\n",
           bare, sound, played, rounds, sound / bare);

    // Idle polls.
    Settings::getInstance()->operator[](QStringLiteral("userconfig.status.autoaway")) = QStringLiteral("true");
    Settings::getInstance()->operator[](QStringLiteral("userconfig.status.awaytime")) = QStringLiteral("15");
    PolledTimer timer;
    int changes = 0;
    QObject::connect(&timer, &IdleTimer::timeout, [&changes] { ++changes; });
    QObject::connect(&timer, &IdleTimer::idleTouch, [&changes] { ++changes; });
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < polls; ++i)
        timer.onTimer();
    const double poll = clock.nsecsElapsed() / 1e3 / polls;
    // The system's own query alone: with a display, one round trip to the X server.
    clock.restart();
    int sink = 0;
    for (int i = 0; i < polls; ++i)
        sink += IdleSource::inactiveSeconds();
    const double query = clock.nsecsElapsed() / 1e3 / polls;
    printf("idle poll without a change of state: %.2f us (%d changes), of which the system's idle "
           "query %.2f us (reading %d), display: %s (goal < 20 us)\n",
           poll, changes, query, sink / polls,
           qEnvironmentVariableIsEmpty("DISPLAY") ? "none" : qgetenv("DISPLAY").constData());

    delete Settings::getInstance();
    return 0;
}

#include "main.moc"
