#ifndef TOLVANE_SSLERRORWIDGET_H
#define TOLVANE_SSLERRORWIDGET_H

// Tells the user of a certificate error in a modal box: a critical one ends the exchange, a
// non-critical one may be accepted.

#include <QString>

class SslErrorWidget
{
public:
    SslErrorWidget() = delete;

    // details: shown below the sentence when not empty, as plain text.
    static void critical(const QString &details);
    // True when the user accepts the certificate and the exchange is to be repeated.
    static bool nonCritical(const QString &details);
};

#endif
