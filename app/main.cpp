// The terminal program.

#include "CredentialStore.h"
#include "HeapPolicy.h"
#include "KeychainStore.h"
#include "NSServer.h"
#include "OrvexPadForIpadAppDelegate.h"
#include "PlatformFont.h"

#include <QApplication>

int main(int argc, char** argv) {
    HeapPolicy::apply();
    // The GStreamer media backend aborts when its plugins are missing.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "ffmpeg");

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("orvexpad"));
    QApplication::setOrganizationName(QStringLiteral("orvex"));
    // The program's own faces, whatever the machine's fonts.
    PlatformFont::install();
    // The preset waiter password lives in the desktop keyring.
    NSServer::setCredentialStore(std::make_shared<CredentialStoreOver<KeychainStore>>(QStringLiteral("orvexpad")));

    OrvexPadForIpadAppDelegate delegate;
    delegate.didFinishLaunching();
    const int code = QApplication::exec();
    delegate.applicationWillTerminate();
    return code;
}
