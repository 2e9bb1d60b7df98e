#ifndef KASTREL_UPDATERHELPER_H
#define KASTREL_UPDATERHELPER_H

// The product's update service: where it is, the question put to it and how its answer is
// read. One setting serves the update check, the terms-of-use check and the update program.

#include <QByteArray>
#include <QString>
#include <QUrl>

class UpdaterHelper
{
public:
    UpdaterHelper() = delete;

    // Scheme, host and port of the update service; "http://update.velmora.pl" unless set.
    static QUrl updateServer();
    // An http or https address with a host; its path, query and user information are
    // dropped. An empty address, or any other, brings back the product's own service.
    static void setUpdateServer(const QUrl &server);

    // The service's host, followed by ":" and the port when one is set.
    static QString updateHost();
    // The path and query of the update question, without the leading "/". With full set it
    // asks about the whole product; without, it asks only for the service's short answer,
    // which names the current terms of use in an element "terms" with an attribute "version".
    static QString updateRequest(bool full);
    // The code of the answer's root element "update": 200 for a good answer, otherwise the
    // code the answer carries; -1 when the answer cannot be read.
    static int parseResponse(const QByteArray &body);
};

#endif
