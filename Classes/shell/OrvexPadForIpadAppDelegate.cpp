#include "OrvexPadForIpadAppDelegate.h"

#include "DeviceInfo.h"
#include "NSIphoneLoadServer.h"
#include "NSServer.h"
#include "SwitchViewController.h"

OrvexPadForIpadAppDelegate::OrvexPadForIpadAppDelegate(const std::optional<QString>& docPath,
                                                       const std::optional<ListenerAt>& listener)
    : m_ils(std::make_unique<NSIphoneLoadServer>()) {
    // The terminal identifier of a new data folder is the hardware address.
    NSServer::loadState(docPath, &DeviceInfo::hardwareAddress);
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
