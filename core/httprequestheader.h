#ifndef HOLLET_HTTPREQUESTHEADER_H
#define HOLLET_HTTPREQUESTHEADER_H

// The request line and ordered header fields of one HTTP request, as HttpConnection sends them.

#include <QList>
#include <QPair>
#include <QString>

class HttpRequestHeader
{
public:
    HttpRequestHeader(const QString &method, const QString &path, int majorVersion = 1,
                      int minorVersion = 1);

    QString method() const;
    QString path() const;

    // Replaces the value of the first field named key (in any letter case) where it stands,
    // or appends the field.
    void setValue(const QString &key, const QString &value);
    QString value(const QString &key) const;
    // All fields in the order they were first set.
    QList<QPair<QString, QString>> values() const;

    void setContentLength(qint64 length);

    // "METHOD path HTTP/x.y", then "key: value" per field, each line and the end of the
    // header closed by CR LF.
    QString toString() const;

private:
    int indexOf(const QString &key) const;

    QString m_method;
    QString m_path;
    int m_majorVersion;
    int m_minorVersion;
    QList<QPair<QString, QString>> m_fields;
};

#endif
