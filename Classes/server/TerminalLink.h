#pragma once
// The terminal's side of the exchanges (ServerLink): the settings of its
// state, its shared connection, its root controller's screens, its request
// numbers and its waiters' sessions. NSServer::link() is the one the program
// uses.

#include "ServerLink.h"

class TerminalLink final : public ServerLink {
public:
    Settings settings() const override;
    bool onWifi() const override;
    std::shared_ptr<NSTcpNet> connection() override;

    void showBusy() override;
    void releaseBusy() override;
    void toast(const QString& text) override;
    void alert(const QString& title, const QString& message, const QString& button) override;
    void runBlocking(const std::function<void()>& work) override;

    QString nextRequestNumber() override;
    QString session(const QString& waiterId) override;
    void sessionEnded(const QString& waiterId) override;
};
