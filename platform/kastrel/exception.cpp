/*
 * Stores where an exception was raised, its message, an optional tag and its cause; each exception
 * owns its cause, so deleting the outermost deletes the whole chain.
 */
#include "exception.h"

Exception::Exception(const QString &file, int line, const QString &message, Exception *cause)
    : m_file(file), m_line(line), m_message(message), m_cause(cause)
{
}

Exception::Exception(const QString &file, int line, const QString &message, const QVariant &tag,
                     Exception *cause)
    : m_file(file), m_line(line), m_message(message), m_tag(tag), m_cause(cause)
{
}

Exception::~Exception()
{
    delete m_cause;
}
