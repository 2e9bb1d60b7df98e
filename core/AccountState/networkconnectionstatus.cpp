/*
 * A thread that checks network reach by opening a TCP connection to a host drawn at random from a
 * list, at a fixed interval. run() owns the socket and timer on its own stack, and each timeout
 * starts one check cycle. A cycle retries with new draws up to the attempts limit and emits
 * disconnected only on the change from reached to unreached. The interval is read once when run()
 * starts, so setInterval after start() does not change the running timer.
 */
#include "AccountState/networkconnectionstatus.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTimer>

#include <logline.h>

NetworkConnectionStatus::NetworkConnectionStatus()
    : QThread(nullptr)
    , connected(true)
    , failedAttempts(0)
    , cycleRunning(false)
    , socket(nullptr)
    , port(80)
    , interval(20000)
    , connectTimeout(10000)
    , attempts(3)
{
    initHosts();
}

NetworkConnectionStatus::~NetworkConnectionStatus()
{
    // Interruption is checked after each try, so a running cycle stops without retrying. quit ends
    // the loop and wait joins before members go.
    requestInterruption();
    quit();
    wait();
}

void NetworkConnectionStatus::initHosts()
{
    hosts = QStringList{QStringLiteral("www.google.com"), QStringLiteral("www.google.pl"),
             QStringLiteral("www.onet.pl"),    QStringLiteral("www.wp.pl"),
             QStringLiteral("www.interia.pl"), QStringLiteral("www.o2.pl"),
             QStringLiteral("www.gazeta.pl"),  QStringLiteral("www.bbc.co.uk"),
             QStringLiteral("www.cnn.com")};
}

void NetworkConnectionStatus::setHosts(const QStringList &hosts)
{
    // An empty list is ignored, so drawHost never gets zero and hosts.at stays in range.
    if (!hosts.isEmpty())
        this->hosts = hosts;
}

QStringList NetworkConnectionStatus::getHosts() const
{
    return hosts;
}

void NetworkConnectionStatus::setPort(quint16 port)
{
    this->port = port;
}

void NetworkConnectionStatus::setInterval(int milliseconds)
{
    interval = milliseconds;
}

void NetworkConnectionStatus::setConnectTimeout(int milliseconds)
{
    connectTimeout = milliseconds;
}

void NetworkConnectionStatus::setAttempts(int attempts)
{
    // At least one try per cycle.
    this->attempts = qMax(1, attempts);
}

void NetworkConnectionStatus::run()
{
    QTcpSocket probe;
    // socket is valid only while run() executes; it is reset to null after the loop ends.
    socket = &probe;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    // The timer and this slot's work live in this thread; a timeout that comes while a
    // cycle waits for a connection is skipped, so cycles never overlap.
    connect(&timer, &QTimer::timeout, &timer, [this] {
        if (!cycleRunning)
            checkConnection();
    });
    timer.start(interval);
    LOG_DEBUG() << "NetworkConnectionStatus run";
    exec();
    timer.stop();
    socket = nullptr;
}

int NetworkConnectionStatus::drawHost(int count)
{
    // Uniform in 0 to count minus one.
    return static_cast<int>(QRandomGenerator::global()->bounded(count));
}

bool NetworkConnectionStatus::checkConnection()
{
    cycleRunning = true;
    const QString host = hosts.at(drawHost(hosts.size()));
    QString error;
    const bool reached = tryHost(host, error);
    if (isInterruptionRequested()) {
        cycleRunning = false;
        return false;
    }
    if (reached) {
        LOG_DEBUG() << "Połączono do : " << host;
        failedAttempts = 0;
        // Nothing was written, so the close is immediate.
        socket->disconnectFromHost();
        connected = true;
        cycleRunning = false;
        return true;
    }
    LOG_DEBUG() << "Nie podłączono do : " << host;
    LOG_DEBUG() << "Błąd : " << error;
    ++failedAttempts;
    // Each retry draws a new host. With attempts 3, three failures in a row make failedAttempts 3,
    // which ends the cycle.
    if (failedAttempts < attempts)
        return checkConnection();
    LOG_DEBUG() << "EMIT DISCONNECTED()";
    // connected starts true, so the first outage after start emits once; later failed cycles stay
    // silent until a success.
    if (connected)
        emit disconnected();
    connected = false;
    failedAttempts = 0;
    cycleRunning = false;
    return false;
}

bool NetworkConnectionStatus::tryHost(const QString &host, QString &error)
{
    // connectToHost may settle at once, so the wait loop runs only while lookup or connecting is
    // still in progress.
    socket->connectToHost(host, port, QIODevice::ReadOnly);
    const auto waiting = [this] {
        return socket->state() == QAbstractSocket::HostLookupState
            || socket->state() == QAbstractSocket::ConnectingState;
    };
    if (waiting()) {
        QEventLoop wait;
        QTimer limit;
        limit.setSingleShot(true);
        connect(&limit, &QTimer::timeout, &wait, &QEventLoop::quit);
        connect(socket, &QAbstractSocket::connected, &wait, &QEventLoop::quit);
        connect(socket, &QAbstractSocket::errorOccurred, &wait, &QEventLoop::quit);
        limit.start(connectTimeout);
        wait.exec();
    }
    if (socket->state() == QAbstractSocket::ConnectedState)
        return true;
    // Still waiting here means the limit ran out. abort resets the socket for the next try.
    error = waiting() ? QCoreApplication::translate("QAbstractSocket", "Socket operation timed out")
                      : socket->errorString();
    socket->abort();
    return false;
}
