#ifndef TESTS_TESTCERTIFICATE_H
#define TESTS_TESTCERTIFICATE_H

// A self-signed certificate and its key, made by the openssl program for one test run.

#include <QSslCertificate>
#include <QSslKey>
#include <QString>

class TestCertificate
{
public:
    // A null certificate when openssl is missing or fails.
    static TestCertificate create(const QString &commonName);

    bool isNull() const { return certificate.isNull() || key.isNull(); }

    QSslCertificate certificate;
    QSslKey key;
};

#endif
