#ifndef MIRRUNE_SLICINGNETWORKACCESSMANAGER_H
#define MIRRUNE_SLICINGNETWORKACCESSMANAGER_H

// The off-screen page's network access: every reply hands its body on in slices, one per turn
// of the event loop, so that a large page is parsed in short steps between other events.

#include <QNetworkAccessManager>

class SlicingNetworkAccessManager : public QNetworkAccessManager
{
    Q_OBJECT
public:
    SlicingNetworkAccessManager(int sliceSize, QObject *parent = nullptr);

signals:
    // A reply handed a slice of its body on.
    void sliceReleased();

protected:
    QNetworkReply *createRequest(Operation operation, const QNetworkRequest &request,
                                 QIODevice *outgoingData) override;

private:
    const int sliceSize;
};

#endif
