#ifndef KASTREL_EXCEPTION_H
#define KASTREL_EXCEPTION_H

// A failure the user must see: where it was raised, a message and an optional numeric tag.
// Thrown by pointer; whoever catches it owns it and deletes it.

#include <QString>
#include <QVariant>

class Exception
{
public:
    Exception(const QString &file, int line, const QString &message, Exception *cause = nullptr);
    Exception(const QString &file, int line, const QString &message, const QVariant &tag,
              Exception *cause = nullptr);
    ~Exception();

    Exception(const Exception &) = delete;
    Exception &operator=(const Exception &) = delete;

    QString getFile() const { return m_file; }
    int getLine() const { return m_line; }
    QString getMessage() const { return m_message; }
    QVariant getTag() const { return m_tag; }
    const Exception *getCause() const { return m_cause; }

private:
    QString m_file;
    int m_line;
    QString m_message;
    QVariant m_tag;
    Exception *m_cause;
};

#endif
