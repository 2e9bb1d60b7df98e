/*
 * Builds a tenth of a second of silent 16-bit mono WAV in memory, then writes it through a
 * QSaveFile, so the file appears whole or not at all.
 */
#include "testsound.h"

#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace TestSound {

bool writeWav(const QString &path)
{
    constexpr quint32 sampleRate = 8000;
    constexpr quint16 bytesPerSample = 2;
    // 8000 / 10 * 2 = 1600 zero bytes, which is 800 samples of two bytes each.
    const QByteArray samples(sampleRate / 10 * bytesPerSample, '\0');

    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    // The RIFF size counts everything after this field: 36 header bytes plus 1600 sample bytes
    // gives 1636.
    out << quint32(36 + samples.size());
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(1) << sampleRate << quint32(sampleRate * bytesPerSample)
        << bytesPerSample << quint16(8 * bytesPerSample);
    out.writeRawData("data", 4);
    out << quint32(samples.size());
    out.writeRawData(samples.constData(), samples.size());

    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

} // namespace TestSound
