// The main of the test programs whose tests need a QApplication: screens and
// the platform stand-ins.
#include "Animator.h"
#include "PlatformFont.h"
#include "SoundPlayer.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Widget tests never need a display (also when CTest lists them).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // As the program does: the GStreamer media backend crashes without its plugins.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    QApplication app(argc, argv);
    // As the program does: its own faces, whatever the machine's fonts.
    PlatformFont::install();
    Animator::setInstant(true);
    SoundPlayer::setRecording(true);
    return RUN_ALL_TESTS();
}
