/*
 * Looks up named sounds in an ordered list of folders, plays WAV files made on the spot, and
 * switches the idle timer's flag. SoundPlayer and IdleTimer are used through static calls, so
 * their state carries over from test to test. Playing is normally only recorded; one test turns
 * recording off for the real effect and must turn it on again.
 */
#include "IdleTimer.h"
#include "SoundPlayer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Builds a mono PCM file with 16-bit samples at 8000 a second, all silence. That takes 16000 bytes
// a second, so the default 800 bytes last 50 ms.
QByteArray tinyWav(int pcmBytes = 800) {
    QByteArray pcm(pcmBytes, '\0');
    QByteArray w;
    // WAV numbers are stored lowest byte first, whatever the machine's own order: 16000, or
    // 0x3E80, goes out as 80 3E 00 00.
    auto u32 = [&](quint32 v) { for (int i = 0; i < 4; ++i) w.append(char((v >> (8 * i)) & 0xff)); };
    auto u16 = [&](quint16 v) { for (int i = 0; i < 2; ++i) w.append(char((v >> (8 * i)) & 0xff)); };
    w.append("RIFF");
    // The RIFF size leaves out the 8 bytes of its own tag and length: 836 for 800 bytes of sound
    // in a file of 844.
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

// The file is closed when f goes out of scope, so its bytes are written out before the caller
// reads it.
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
    // The same name now lies in both folders, and the one listed first must win over the one found
    // before.
    write(skin.path() + QStringLiteral("/SEND.WAV"), tinyWav());
    EXPECT_EQ(SoundPlayer::locate(QStringLiteral("SEND"), {skin.path(), other.path()}),
              skin.path() + QStringLiteral("/SEND.WAV"));
    EXPECT_EQ(SoundPlayer::locate(QStringLiteral("WELC"), {skin.path(), other.path()}), QString());
}

TEST(SoundPlayer, PlaysOnlyReadableWavFiles) {
    QTemporaryDir dir;
    write(dir.path() + QStringLiteral("/RENS.WAV"), tinyWav());
    write(dir.path() + QStringLiteral("/BAD.WAV"), QByteArray("not a sound at all"));
    // The record is shared by all tests, so it is emptied before it is compared whole.
    SoundPlayer::clearRecorded();
    EXPECT_TRUE(SoundPlayer::playNamed(QStringLiteral("RENS"), {dir.path()}));
    EXPECT_FALSE(SoundPlayer::playNamed(QStringLiteral("BAD"), {dir.path()}));
    EXPECT_FALSE(SoundPlayer::playNamed(QStringLiteral("NONE"), {dir.path()}));
    EXPECT_FALSE(SoundPlayer::play(QString()));
    EXPECT_EQ(SoundPlayer::recorded(), QStringList{dir.path() + QStringLiteral("/RENS.WAV")});
}

// The real effect, not the recorder: no sound device is needed to load and
// start a sound.
TEST(SoundPlayer, RealPlaybackLoadsAndPlaysAndADamagedFileEndsInError) {
    QTemporaryDir dir;
    const QString good = dir.path() + QStringLiteral("/WELC.WAV"), bad = dir.path() + QStringLiteral("/BROKEN.WAV");
    write(good, tinyWav(16000)); // a second: long enough to be seen playing
    // A WAVE header with no format chunk after it.
    write(bad, QByteArray("RIFF\x24\x00\x00\x00" "WAVEjunk\x04\x00\x00\x00" "abcd", 24));
    SoundPlayer::setRecording(false);
    EXPECT_TRUE(SoundPlayer::play(good));
    EXPECT_TRUE(SoundPlayer::play(bad)); // not known to be damaged before it is read
    SoundPlayer::setRecording(true);
    auto settled = [](const QString& path) {
        const SoundPlayer::Status s = SoundPlayer::status(path);
        return s != SoundPlayer::Status::Loading && s != SoundPlayer::Status::None;
    };
    QElapsedTimer t;
    t.start();
    bool played = false;
    while ((!settled(good) || !settled(bad) || !played) && t.elapsed() < 60000) {
        // A sound plays only for a while, so having been seen playing is remembered from one 5 ms
        // look to the next.
        played = played || SoundPlayer::isPlaying(good);
        QTest::qWait(5);
    }
    EXPECT_EQ(SoundPlayer::status(good), SoundPlayer::Status::Ready);
    EXPECT_TRUE(played);
    EXPECT_EQ(SoundPlayer::status(bad), SoundPlayer::Status::Error);
    EXPECT_EQ(SoundPlayer::loadingCount(), 0);
}

TEST(IdleTimer, RecordsItsState) {
    EXPECT_FALSE(IdleTimer::isDisabled());
    IdleTimer::setDisabled(true);
    EXPECT_TRUE(IdleTimer::isDisabled());
    // Disabled twice but enabled once, the timer must be enabled again: the state is a flag, not a
    // count.
    IdleTimer::setDisabled(true);
    IdleTimer::setDisabled(false);
    EXPECT_FALSE(IdleTimer::isDisabled());
}
