/*
 * Holds the request line and an ordered list of fields whose names are matched without regard to
 * letter case. setValue() replaces a field in place or appends it, and toString() writes the
 * request line and the fields in their stored order.
 */
#include "httprequestheader.h"

HttpRequestHeader::HttpRequestHeader(const QString &method, const QString &path,
                                     int majorVersion, int minorVersion)
    : m_method(method)
    , m_path(path)
    , m_majorVersion(majorVersion)
    , m_minorVersion(minorVersion)
{
}

QString HttpRequestHeader::method() const
{
    return m_method;
}

QString HttpRequestHeader::path() const
{
    return m_path;
}

void HttpRequestHeader::setValue(const QString &key, const QString &value)
{
    // The stored name keeps its first spelling. For example, setValue("Host","a") followed by
    // setValue("host","b") leaves the single field "Host: b".
    const int at = indexOf(key);
    if (at < 0)
        m_fields.append(qMakePair(key, value));
    else
        m_fields[at].second = value;
}

QString HttpRequestHeader::value(const QString &key) const
{
    const int at = indexOf(key);
    return at < 0 ? QString() : m_fields.at(at).second;
}

QList<QPair<QString, QString>> HttpRequestHeader::values() const
{
    return m_fields;
}

void HttpRequestHeader::setContentLength(qint64 length)
{
    // Because names match in any case, this replaces an existing "Content-Length" field rather
    // than adding a second one.
    setValue(QStringLiteral("content-length"), QString::number(length));
}

QString HttpRequestHeader::toString() const
{
    QString text = m_method + QLatin1Char(' ') + m_path + QLatin1String(" HTTP/")
        + QString::number(m_majorVersion) + QLatin1Char('.') + QString::number(m_minorVersion)
        + QLatin1String("\r\n");
    for (const auto &field : m_fields)
        text += field.first + QLatin1String(": ") + field.second + QLatin1String("\r\n");
    // The empty CR LF line ends the header block.
    return text + QLatin1String("\r\n");
}

int HttpRequestHeader::indexOf(const QString &key) const
{
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fields.at(i).first.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}
