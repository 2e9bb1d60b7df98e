#ifndef HOLLET_TERMSHELPER_H
#define HOLLET_TERMSHELPER_H

// Tells whether the update server offers newer terms of use than the version the user last
// accepted, which the settings shared by all profiles keep under "TermsOfUse.version".

#include <QString>

class TermsHelper
{
public:
    TermsHelper();

    // Asks the update server over HTTPS (blocking, 5 s at most). True only when its version
    // is newer than the accepted one. With nothing accepted yet, the server's version is
    // accepted at once and the answer is false. With acceptNonCritical set, a certificate
    // that fits another use (level 1) is accepted; an untrusted one (level 2) never is.
    bool checkTerms(bool acceptNonCritical);
    QString getTermsVersion() const;
    // Accepts the version of the last answered check ("0.0" before one) and saves the
    // shared settings.
    void saveTermsVersion();
    // Whether a check of this object ever failed on a certificate error, and its level.
    bool hasSslError() const;
    int sslError() const;

private:
    // Whether server is newer than stored, position by position from the left.
    static bool isNewer(const QString &server, const QString &stored);

    QString version;
    bool sslErrorFound = false;
    int sslErrorLevel = 0;
};

#endif
