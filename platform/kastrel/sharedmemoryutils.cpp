/*
 * Every operation goes through locked(). It refuses a detached segment with NotFound, takes the
 * segment's lock, runs the work on the raw memory and then unlocks. report() stores the code
 * through the optional pointer and turns it into the return value. Both writers check fits()
 * first, so a message and its terminating zero byte always lie inside the segment.
 */
#include "sharedmemoryutils.h"

#include <cstring>
#include <functional>

namespace {

bool report(QSharedMemory::SharedMemoryError *error, QSharedMemory::SharedMemoryError code)
{
    // A null pointer only skips the store; the result is still the code compared with NoError.
    if (error)
        *error = code;
    return code == QSharedMemory::NoError;
}

// Runs work on the segment's memory under its lock.
bool locked(QSharedMemory &segment, QSharedMemory::SharedMemoryError *error,
            const std::function<void(char *, int)> &work)
{
    if (!segment.isAttached())
        return report(error, QSharedMemory::NotFound);
    // When the lock fails, the segment's own error code is passed out and the work does not run.
    if (!segment.lock())
        return report(error, segment.error());
    work(static_cast<char *>(segment.data()), segment.size());
    segment.unlock();
    return report(error, QSharedMemory::NoError);
}

bool fits(const QSharedMemory &segment, const QByteArray &data)
{
    // The size must be strictly below the segment size to leave room for the zero byte: a 16-byte
    // segment takes 15 bytes and refuses 16. A detached segment passes here, and locked() then
    // refuses it.
    return data.size() < SharedMemoryUtils::MaxMessage && (!segment.isAttached() || data.size() < segment.size());
}

} // namespace

bool SharedMemoryUtils::memset(QSharedMemory &segment, const QByteArray &data,
                               QSharedMemory::SharedMemoryError *error)
{
    if (!fits(segment, data))
        return report(error, QSharedMemory::InvalidSize);
    return locked(segment, error, [&data](char *memory, int) {
        std::memcpy(memory, data.constData(), size_t(data.size()));
        memory[data.size()] = '\0';
    });
}

bool SharedMemoryUtils::memreplace(QSharedMemory &segment, const QByteArray &expected,
                                   const QByteArray &data, QSharedMemory::SharedMemoryError *error)
{
    if (!fits(segment, data))
        return report(error, QSharedMemory::InvalidSize);
    bool replaced = false;
    const bool ok = locked(segment, error, [&](char *memory, int size) {
        // The current message is everything before the first zero byte within the segment. It must
        // equal expected in length and bytes, so a longer message that starts with expected does
        // not match.
        if (::qstrnlen(memory, uint(size)) != uint(expected.size())
            || std::memcmp(memory, expected.constData(), size_t(expected.size())) != 0)
            return;
        std::memcpy(memory, data.constData(), size_t(data.size()));
        memory[data.size()] = '\0';
        replaced = true;
    });
    // On a mismatch, ok is true but replaced is false, so the caller gets false with NoError
    // reported.
    return ok && replaced;
}

QByteArray SharedMemoryUtils::memget(QSharedMemory &segment, QSharedMemory::SharedMemoryError *error)
{
    QByteArray content;
    // Copies all size bytes, including the zeros after the message. When locked() fails, content
    // stays empty.
    locked(segment, error, [&content](char *memory, int size) { content = QByteArray(memory, size); });
    return content;
}

bool SharedMemoryUtils::clear(QSharedMemory &segment, QSharedMemory::SharedMemoryError *error)
{
    return locked(segment, error, [](char *memory, int size) { std::memset(memory, 0, size_t(size)); });
}
