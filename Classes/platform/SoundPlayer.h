#pragma once
// Short WAV sounds, fire and forget, over QSoundEffect. A sound is looked up
// by name in the given folders ("<folder>/<name>.WAV"; ":" is the
// application's resources), the first folder that has it winning. Tests
// switch on the recorder: nothing is played and the paths are kept.

#include <QString>
#include <QStringList>

class SoundPlayer {
public:
    // Plays a WAV file (a path or a ":/" resource path). YES when the file
    // is a readable WAV and playing was started (or recorded). Main thread.
    static bool play(const QString& path);
    // The first "<folder>/<name>.WAV" that exists; "" when none does.
    static QString locate(const QString& name, const QStringList& folders);
    static bool playNamed(const QString& name, const QStringList& folders);

    // YES when the bytes begin like a RIFF WAVE file.
    static bool isWav(const QString& path);

    // Sounds whose file is still being read (played once it is).
    static int loadingCount();

    // Where the sound of a file played before stands: None when it never was.
    enum class Status { None, Loading, Ready, Error };
    static Status status(const QString& path);
    static bool isPlaying(const QString& path);

    static void setRecording(bool on);
    static bool isRecording();
    static QStringList recorded();
    static void clearRecorded();
};
