// The sounds among the resources: valid PCM WAV files, short, neither silent
// nor clipped, found under the names the program plays them by.

#include "NSServer.h"
#include "TestSupport.h"

#include <QFile>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

struct Wav {
    QString error;
    int format = 0, channels = 0, rate = 0, bits = 0;
    QByteArray data;
    // Bytes divided by bytes per second: 22050 bytes at 22050 Hz, mono, 16 bits, last 22050 /
    // (22050 * 1 * 2) = 0.5 s. A zero field gives 0 instead of a division by zero.
    double seconds() const { return rate && channels && bits ? double(data.size()) / (rate * channels * (bits / 8)) : 0; }
};

// Walks the chunks and keeps the format fields and the sample bytes. A non-empty error means the
// other fields may be unset or partial, so callers check it first.
Wav readWav(const QByteArray& b) {
    Wav w;
    if (b.size() < 12 || !b.startsWith("RIFF") || b.mid(8, 4) != "WAVE") {
        w.error = QStringLiteral("not a RIFF WAVE file");
        return w;
    }
    // The stored size leaves out the eight bytes of the tag and the size field itself.
    if (qFromLittleEndian<quint32>(b.constData() + 4) != quint32(b.size() - 8)) w.error = QStringLiteral("RIFF size wrong");
    bool fmt = false;
    for (qsizetype at = 12; at + 8 <= b.size();) {
        const QByteArray id = b.mid(at, 4);
        const quint32 size = qFromLittleEndian<quint32>(b.constData() + at + 4);
        // This check must precede the reads below: with it and size >= 16, the fields up to c + 15
        // lie inside the buffer.
        if (at + 8 + qsizetype(size) > b.size()) {
            w.error = QStringLiteral("chunk ") + QString::fromLatin1(id) + QStringLiteral(" runs past the end");
            return w;
        }
        const char* c = b.constData() + at + 8;
        if (id == "fmt " && size >= 16) {
            fmt = true;
            w.format = qFromLittleEndian<quint16>(c);
            w.channels = qFromLittleEndian<quint16>(c + 2);
            w.rate = int(qFromLittleEndian<quint32>(c + 4));
            w.bits = qFromLittleEndian<quint16>(c + 14);
            // For example 44100 Hz, stereo, 16 bits: 44100 * 2 * 16 / 8 = 176400 bytes per second.
            if (qFromLittleEndian<quint32>(c + 8) != quint32(w.rate * w.channels * w.bits / 8))
                w.error = QStringLiteral("byte rate wrong");
        } else if (id == "data") {
            w.data = b.mid(at + 8, size);
        }
        // Chunks start at even offsets, so an odd size is followed by a pad byte: size 5 advances
        // by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    if (!fmt || w.data.isEmpty()) w.error = QStringLiteral("no fmt or data chunk");
    return w;
}

} // namespace

TEST(ResourceSounds, AreShortCleanPcmWaves) {
    for (const char* name : {"WELC", "SEND", "RENS"}) {
        QFile f(NSServer::resourcePath(QString::fromLatin1(name) + QStringLiteral(".WAV")));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name;
        const Wav w = readWav(f.readAll());
        ASSERT_TRUE(w.error.isEmpty()) << name << ": " << qPrintable(w.error);
        EXPECT_EQ(w.format, 1) << name << ": PCM";
        EXPECT_EQ(w.bits, 16) << name;
        EXPECT_TRUE(w.channels == 1 || w.channels == 2) << name;
        EXPECT_TRUE(w.rate == 22050 || w.rate == 44100 || w.rate == 48000) << name << ": " << w.rate;
        EXPECT_GT(w.seconds(), 0.1) << name;
        EXPECT_LT(w.seconds(), 1.0) << name;

        const auto* s = reinterpret_cast<const qint16*>(w.data.constData());
        // Counts 16-bit values, not moments in time: in stereo the two channels alternate and both
        // enter the peak.
        const qsizetype n = w.data.size() / 2;
        int peak = 0;
        // Widened to int before abs, so -32768 becomes 32768 and fails the clipping check below.
        for (qsizetype i = 0; i < n; ++i) peak = std::max(peak, std::abs(int(qFromLittleEndian(s[i]))));
        EXPECT_GT(peak, 32767 / 10) << name << ": audible";
        EXPECT_LT(peak, 32767) << name << ": not clipped";
        // Starting and ending at silence: no click.
        EXPECT_LT(std::abs(int(qFromLittleEndian(s[0]))), 330) << name;
        EXPECT_LT(std::abs(int(qFromLittleEndian(s[n - 1]))), 330) << name;
    }
}

class ResourceSoundPlay : public StateTest {};

// The program plays a sound by name: the skin folder's "%@.WAV" first, else
// the resource of that name.
TEST_F(ResourceSoundPlay, NamesResolveToTheResources) {
    for (const char* name : {"WELC", "SEND", "RENS"}) {
        // Each name is compared with a list of exactly one sound, so those of the previous round
        // must go first.
        host.clear();
        EXPECT_TRUE(NSServer().playSound(QString::fromLatin1(name))) << name;
        EXPECT_EQ(host.sounds(), QStringList{NSServer::resourcePath(QString::fromLatin1(name) + QStringLiteral(".WAV"))});
    }
    EXPECT_FALSE(NSServer().playSound(QStringLiteral("NONE")));
}
