#ifndef KASTREL_SHAREDMEMORYUTILS_H
#define KASTREL_SHAREDMEMORYUTILS_H

// Text messages in an attached shared-memory segment, written and read under the segment's
// lock; each call reports a QSharedMemory error code through an optional pointer.

#include <QByteArray>
#include <QSharedMemory>

class SharedMemoryUtils
{
public:
    SharedMemoryUtils() = delete;

    // Messages are shorter than this, whatever the segment's size.
    static constexpr int MaxMessage = 2048;

    // Writes data from offset 0 followed by a zero byte, so that a read gives it back up to
    // the first zero byte. Data of MaxMessage bytes or more, or more than the segment holds,
    // is refused with InvalidSize and nothing is written.
    static bool memset(QSharedMemory &segment, const QByteArray &data,
                       QSharedMemory::SharedMemoryError *error = nullptr);
    // Writes data as memset does, but only while the message in the segment is expected;
    // false, with no error, when it is not.
    static bool memreplace(QSharedMemory &segment, const QByteArray &expected, const QByteArray &data,
                           QSharedMemory::SharedMemoryError *error = nullptr);
    // The whole content of the segment.
    static QByteArray memget(QSharedMemory &segment, QSharedMemory::SharedMemoryError *error = nullptr);
    // Fills the segment with zero bytes.
    static bool clear(QSharedMemory &segment, QSharedMemory::SharedMemoryError *error = nullptr);
};

#endif
