#ifndef HOLLET_NETWORKCONNECTIONSTATUS_H
#define HOLLET_NETWORKCONNECTIONSTATUS_H

// Watches whether the network is reachable: once per interval it tries a TCP connection to a
// public web host drawn at random, retrying at once on a fresh draw, and announces the loss
// of the network once when every attempt of a cycle failed. The probes run on this thread.

#include <QStringList>
#include <QThread>

class QTcpSocket;

class NetworkConnectionStatus : public QThread
{
    Q_OBJECT
public:
    NetworkConnectionStatus();
    // Stops the probes and waits for the thread.
    ~NetworkConnectionStatus() override;

    // The nine public web hosts that are probed unless others are set.
    void initHosts();

    // The probe settings, read by the thread when it starts.
    void setHosts(const QStringList &hosts);
    QStringList getHosts() const;
    void setPort(quint16 port);
    void setInterval(int milliseconds);
    void setConnectTimeout(int milliseconds);
    void setAttempts(int attempts);

signals:
    // The network has become unreachable; emitted from the watchdog's thread.
    void disconnected();

protected:
    // Runs the probe cycles, the first one interval after start(), until destruction.
    void run() override;
    // The index of the host that the next attempt probes, below count.
    virtual int drawHost(int count);

private slots:
    // One probe cycle with its retries: true when an attempt connected.
    bool checkConnection();

private:
    // Connects the socket to host, waiting at most the connect time-out; on failure the
    // reason is left in error.
    bool tryHost(const QString &host, QString &error);

    bool connected;
    QStringList hosts;
    int failedAttempts;
    bool cycleRunning;
    // Made by the thread for its life, so that it belongs to the thread.
    QTcpSocket *socket;

    quint16 port;
    int interval;
    int connectTimeout;
    int attempts;
};

#endif
