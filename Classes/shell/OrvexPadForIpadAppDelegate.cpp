#include "OrvexPadForIpadAppDelegate.h"

#include "DeviceInfo.h"
#include "NSIphoneLoadServer.h"
#include "NSServer.h"
#include "SwitchViewController.h"

OrvexPadForIpadAppDelegate::OrvexPadForIpadAppDelegate(const std::optional<QString>& docPath,
                                                       const std::optional<ListenerAt>& listener)
    : m_ils(std::make_unique<NSIphoneLoadServer>()) {
    // Later steps read what earlier ones set up: encoding, paths, settings,
    // folders, terminal identifier, menu database.
    NSServer::loadEnc();
    if (docPath) NSServer::loadPath(*docPath);
    else NSServer::loadPath();
    NSServer::loadIni();
    NSServer::createDir();
    // Data files, pictures and request names are keyed with the terminal
    // identifier: the one this data folder was first given, so a new network
    // adapter does not lock the tablet out of its own data.
    NSServer::loadTerminalId(&DeviceInfo::hardwareAddress);
    NSServer::loadCaipXml();
    NSServer::loadOutDesk();
    NSServer::loadDesks(std::nullopt, false);
    NSServer::getLangueManager();
    NSServer::setInterfaceType(2);
    // The company number does not hold the listener back: a primary address
    // is what phones reach the tablet's server through.
    if (!NSServer::getIp().isEmpty()) {
        if (listener) {
            m_ils->setBindAddress(listener->address);
            m_ils->beginServer(listener->port);
        } else {
            m_ils->beginServer();
        }
    }
}

OrvexPadForIpadAppDelegate::~OrvexPadForIpadAppDelegate() { applicationWillTerminate(); }

bool OrvexPadForIpadAppDelegate::didFinishLaunching() {
    m_root = std::make_unique<SwitchViewController>();
    NSServer::setRootController(m_root.get());
    m_root->setWindowTitle(QStringLiteral("Orvexpad"));
    m_root->resize(1024, 748);
    m_root->show();
    return true;
}

void OrvexPadForIpadAppDelegate::applicationWillTerminate() {
    if (!m_root) return;
    NSServer::releaseStatic();
    m_root.reset();
}
