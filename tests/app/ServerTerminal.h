#pragma once
// The whole terminal on the demo restaurant's data and skin, started afresh
// against the real restaurant-server on a loopback port, which logs every
// request: the requests a step sends are counted in the server's log.

#include "AppTest.h"

#include "AlertView.h"
#include "NSDeskClass.h"
#include "NSDishClass.h"
#include "ServerProcess.h"
#include "UIWelcomeViewController.h"
#include "VirtualButton.h"
#include "VirtualCaipShow.h"
#include "VirtualForm.h"

#include <QRegularExpression>

class ServerTerminal : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        ASSERT_TRUE(server.start({QStringLiteral("--verbose")}));
        ASSERT_TRUE(loadSyncedFrom(server.port()));
        NSServer::setCanHeng(true);
        ASSERT_TRUE(NSServer().updateSys());
        // A fresh start on the synced data: nothing of the sync is left over.
        delegate.reset();
        settle();
        NSServer::resetState();
        NSServer::setMacAdr(QStringLiteral("null"));
        NSServer::setDefaultHost(QString(""));
        NSServer::setWifiCheck([] { return false; });
        load();
        NSServer::setIP(QStringLiteral("127.0.0.1"));
        NSServer::setPort(server.port());
        m_logAtStart = server.log().size();
        launch();
        dismissAlerts();
        stand(true);
    }
    void TearDown() override {
        dismissAlerts();
        AppTest::TearDown();
        server.stop();
    }

    static void dismissAlerts() {
        for (AlertView* a : AlertView::openAlerts()) a->dismiss();
        settle();
    }
    static AlertView* onlyAlert() {
        const auto open = AlertView::openAlerts();
        return open.size() == 1 ? open.first() : nullptr;
    }
    // The message of the one alert open, which is then answered.
    static QString refusal() {
        AlertView* a = onlyAlert();
        if (!a) return QStringLiteral("(%1 alerts)").arg(AlertView::openAlerts().size());
        const QString text = a->message();
        a->pressButton(0);
        settle();
        return text;
    }
    // Requests of a command the server took since the terminal started.
    int requests(const char* command) const {
        const QRegularExpression line(QStringLiteral(": %1$").arg(QLatin1String(command)),
                                      QRegularExpression::MultilineOption);
        return int(server.log().mid(m_logAtStart).count(line));
    }
    // Every request the server took from `from` (a size of its log) on.
    QStringList requestsSince(qsizetype from) const {
        static const QRegularExpression line(QStringLiteral("^.* (\\S+): ([A-Za-z0-9_]+)$"),
                                             QRegularExpression::MultilineOption);
        QStringList out;
        for (auto it = line.globalMatch(server.log().mid(from)); it.hasNext();) out << it.next().captured(2);
        return out;
    }

    UIWelcomeViewController* home() const { return root()->welcomeViewController(); }
    void go(const char* name) {
        VirtualForm* target = home()->forms().value(QString::fromLatin1(name)).get();
        ASSERT_TRUE(target) << name;
        home()->nowForm()->goForm(target, true, home());
        settle();
    }
    VirtualButton* dishButton(const QString& id) const {
        for (const auto& b : home()->nowForm()->virtualButtons())
            if (b->func() == QStringLiteral("RunF(%1)").arg(id)) return b.get();
        return nullptr;
    }
    VirtualCaipShow* tileOf(const QString& id) const {
        for (const auto& t : home()->nowForm()->virtualCaipShows())
            if (t->nowcaip() && t->nowcaip()->m_strID == id) return t.get();
        return nullptr;
    }
    static QList<DishPtr>& lines() { return NSServer::getNowDesk()->m_DishList; }
    void shot(const QString& name) { testutil::shot(root(), m_shots, name); }

    ServerProcess server;
    qsizetype m_logAtStart = 0;
    QString m_shots = QStringLiteral("app");
};

