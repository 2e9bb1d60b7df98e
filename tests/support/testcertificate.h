#ifndef TESTS_TESTCERTIFICATE_H
#define TESTS_TESTCERTIFICATE_H

// A self-signed certificate and its key, made by the openssl program for one test run.

#include <QMap>
#include <QPair>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>

class TestCertificate
{
public:
    // A null certificate when openssl is missing or fails.
    static TestCertificate create(const QString &commonName);

    // One certificate per (name, common name); those named in trusted join the default SSL
    // configuration's authorities. Empty when any of them cannot be made.
    static QMap<QString, TestCertificate> createSet(const QList<QPair<QString, QString>> &made,
                                                    const QStringList &trusted);

    bool isNull() const { return certificate.isNull() || key.isNull(); }

    QSslCertificate certificate;
    QSslKey key;
};

#endif
