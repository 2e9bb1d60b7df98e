/*
 * Creates each asynchronous request through the base manager and wraps its reply in a
 * SlicedNetworkReply using the manager's slice size. Each reply's sliceReleased is forwarded to
 * the manager's own signal.
 */
#include "slicingnetworkaccessmanager.h"

#include "slicednetworkreply.h"

SlicingNetworkAccessManager::SlicingNetworkAccessManager(int sliceSize, QObject *parent)
    : QNetworkAccessManager(parent)
    , sliceSize(sliceSize)
{
}

QNetworkReply *SlicingNetworkAccessManager::createRequest(Operation operation, const QNetworkRequest &request,
                                                          QIODevice *outgoingData)
{
    QNetworkReply *inner = QNetworkAccessManager::createRequest(operation, request, outgoingData);
    // A synchronous request is finished when it returns: its reader takes the body at once.
    if (request.attribute(QNetworkRequest::SynchronousRequestAttribute).toBool())
        return inner;
    // The wrapper owns the inner reply and is itself parented to the manager.
    auto *reply = new SlicedNetworkReply(inner, sliceSize, this);
    connect(reply, &SlicedNetworkReply::sliceReleased, this, &SlicingNetworkAccessManager::sliceReleased);
    return reply;
}
