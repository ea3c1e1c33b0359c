/*
 * Answers what an exchange asks of the terminal by handing the question on: settings, connection
 * and screens go to NSServer, request numbers to RequestNumbers, sessions to WaiterSessions. It
 * adds no state of its own; settings are read afresh on every call. Without a root controller the
 * busy logo and alerts are skipped, while blocking work still runs.
 */
#include "TerminalLink.h"

#include "AccessRules.h"
#include "NSServer.h"
#include "NSTcpNet.h"
#include "RequestNumbers.h"
#include "ScreenHost.h"
#include "WaiterSessions.h"

ServerLink::Settings TerminalLink::settings() const {
    Settings s;
    s.ip = NSServer::getIp();
    s.ip2 = NSServer::getIp2();
    s.port = NSServer::getPort();
    // Outside the demo configuration demoHost keeps the default that Settings gives it.
    if (AccessRules::isDemoConfiguration()) s.demoHost = NSServer::getDefaultHost();
    s.terminalId = NSServer::getMacAdr();
    s.longSocket = NSServer::isLongSocket();
    s.replySeconds = NSServer::getOutTime();
    s.enc = NSServer::getEnc();
    return s;
}

bool TerminalLink::onWifi() const { return NSServer::isWifiConnection(); }

// The first call creates the connection and hands it to NSServer, so later calls share that one as
// long as NSServer holds it.
std::shared_ptr<NSTcpNet> TerminalLink::connection() {
    std::shared_ptr<NSTcpNet> tcp = NSServer::getTcp();
    if (!tcp) {
        tcp = std::make_shared<NSTcpNet>(*this);
        NSServer::setTcp(tcp);
    }
    return tcp;
}

void TerminalLink::showBusy() {
    if (ScreenHost* host = NSServer::getRootController()) host->showWaitLogo();
}

void TerminalLink::releaseBusy() {
    if (ScreenHost* host = NSServer::getRootController()) host->releaseWaitLogo();
}

void TerminalLink::toast(const QString& text) { NSServer::showToast(text); }

void TerminalLink::alert(const QString& title, const QString& message, const QString& button) {
    if (ScreenHost* host = NSServer::getRootController()) host->showAlert(title, message, button);
}

void TerminalLink::runBlocking(const std::function<void()>& work) {
    // The work must run either way, so it is called directly when no screen can host it.
    if (ScreenHost* host = NSServer::getRootController())
        host->runExchange(work);
    else
        work();
}

QString TerminalLink::nextRequestNumber() { return RequestNumbers::nextText(); }

QString TerminalLink::session(const QString& waiterId) { return WaiterSessions::token(waiterId); }

void TerminalLink::sessionEnded(const QString& waiterId) { WaiterSessions::end(waiterId); }
