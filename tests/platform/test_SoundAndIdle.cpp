#include "IdleTimer.h"
#include "SoundPlayer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray tinyWav() {
    QByteArray pcm(800, '\0');
    QByteArray w;
    auto u32 = [&](quint32 v) { for (int i = 0; i < 4; ++i) w.append(char((v >> (8 * i)) & 0xff)); };
    auto u16 = [&](quint16 v) { for (int i = 0; i < 2; ++i) w.append(char((v >> (8 * i)) & 0xff)); };
    w.append("RIFF");
    u32(36 + pcm.size());
    w.append("WAVEfmt ");
    u32(16);
    u16(1);
    u16(1);
    u32(8000);
    u32(16000);
    u16(2);
    u16(16);
    w.append("data");
    u32(pcm.size());
    w.append(pcm);
    return w;
}

void write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

TEST(SoundPlayer, FirstFolderHoldingTheSoundWins) {
    QTemporaryDir skin, other;
    write(other.path() + QStringLiteral("/SEND.WAV"), tinyWav());
    EXPECT_EQ(SoundPlayer::locate(QStringLiteral("SEND"), {skin.path(), other.path()}),
              other.path() + QStringLiteral("/SEND.WAV"));
    write(skin.path() + QStringLiteral("/SEND.WAV"), tinyWav());
    EXPECT_EQ(SoundPlayer::locate(QStringLiteral("SEND"), {skin.path(), other.path()}),
              skin.path() + QStringLiteral("/SEND.WAV"));
    EXPECT_EQ(SoundPlayer::locate(QStringLiteral("WELC"), {skin.path(), other.path()}), QString());
}

TEST(SoundPlayer, PlaysOnlyReadableWavFiles) {
    QTemporaryDir dir;
    write(dir.path() + QStringLiteral("/RENS.WAV"), tinyWav());
    write(dir.path() + QStringLiteral("/BAD.WAV"), QByteArray("not a sound at all"));
    SoundPlayer::clearRecorded();
    EXPECT_TRUE(SoundPlayer::playNamed(QStringLiteral("RENS"), {dir.path()}));
    EXPECT_FALSE(SoundPlayer::playNamed(QStringLiteral("BAD"), {dir.path()}));
    EXPECT_FALSE(SoundPlayer::playNamed(QStringLiteral("NONE"), {dir.path()}));
    EXPECT_FALSE(SoundPlayer::play(QString()));
    EXPECT_EQ(SoundPlayer::recorded(), QStringList{dir.path() + QStringLiteral("/RENS.WAV")});
}

TEST(SoundPlayer, RealPlaybackStartsWithoutError) {
    QTemporaryDir dir;
    write(dir.path() + QStringLiteral("/WELC.WAV"), tinyWav());
    SoundPlayer::setRecording(false);
    // No sound device is needed: playing is started and left to the device.
    EXPECT_TRUE(SoundPlayer::play(dir.path() + QStringLiteral("/WELC.WAV")));
    SoundPlayer::setRecording(true);
    // Reading the file runs on; let it end before the file goes away.
    QElapsedTimer t;
    t.start();
    while (SoundPlayer::loadingCount() > 0 && t.elapsed() < 10000) QTest::qWait(10);
    EXPECT_EQ(SoundPlayer::loadingCount(), 0);
}

TEST(IdleTimer, RecordsItsState) {
    EXPECT_FALSE(IdleTimer::isDisabled());
    IdleTimer::setDisabled(true);
    EXPECT_TRUE(IdleTimer::isDisabled());
    IdleTimer::setDisabled(true);
    IdleTimer::setDisabled(false);
    EXPECT_FALSE(IdleTimer::isDisabled());
}
