#ifndef MIRRUNE_SLICEDNETWORKREPLY_H
#define MIRRUNE_SLICEDNETWORKREPLY_H

// A network reply that passes on another reply's headers and body unchanged, the body in
// slices of at most a given size, one slice per turn of the event loop, so that a page that
// reads it parses a large document in short steps.

#include <QByteArray>
#include <QNetworkReply>
#include <QPointer>

class SlicedNetworkReply : public QNetworkReply
{
    Q_OBJECT
public:
    // Takes ownership of the inner reply.
    SlicedNetworkReply(QNetworkReply *inner, int sliceSize, QObject *parent = nullptr);
    ~SlicedNetworkReply() override;

    void abort() override;
    void close() override;
    void ignoreSslErrors() override;
    bool isSequential() const override;
    qint64 bytesAvailable() const override;

signals:
    // A slice was handed on to the reader.
    void sliceReleased();

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    void ignoreSslErrorsImplementation(const QList<QSslError> &errors) override;

private:
    void copyMetaData();
    void takeInnerData();
    void scheduleRelease();
    void releaseSlice();

    QPointer<QNetworkReply> inner;
    const int sliceSize;
    QByteArray pending; // received; released up to pendingPosition
    int pendingPosition = 0;
    QByteArray readable; // released, not yet read
    int readPosition = 0;
    bool releaseScheduled = false;
    bool innerFinished = false;
    bool finishedSent = false;
};

#endif
