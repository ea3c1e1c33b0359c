#pragma once
// The terminal as a person meets it: a fresh documents folder, the state load
// of a start, the root controller in its window, and screenshots into the
// build folder.

#include "AlertView.h"
#include "InterfaceOrientation.h"
#include "NSServer.h"
#include "OrvexPadForIpadAppDelegate.h"
#include "ScreenSize.h"
#include "SwitchViewController.h"
#include "TestSupport.h"
#include "WidgetTestUtil.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

class AppTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        NSServer::resetState();
        s_width = s_height = 0;
        NSServer::setMacAdr(QStringLiteral("null"));
        // No demo server on this machine's product port: a test names its server.
        NSServer::setDefaultHost(QString(""));
        // No Wi-Fi unless a test says so: the preset-table step stays quiet.
        NSServer::setWifiCheck([] { return false; });
    }
    void TearDown() override {
        delegate.reset();
        settle();
        NSServer::resetState();
        s_width = s_height = 0;
    }

    QString docPath() const { return m_dir.path() + QStringLiteral("/doc"); }

    // The state load of a start on the documents folder; the phone
    // listener, when a server is set, on loopback and a port of its own.
    void load() {
        delegate = std::make_unique<OrvexPadForIpadAppDelegate>(
            docPath(), OrvexPadForIpadAppDelegate::ListenerAt{QStringLiteral("127.0.0.1"), 0});
    }
    // The same, pointed at a restaurant server on loopback, then its data
    // (rooms, tables, menus) synced; false when the sync failed.
    bool loadSyncedFrom(int port) {
        load();
        NSServer::setIP(QStringLiteral("127.0.0.1"));
        NSServer::setPort(port);
        NSServer::setOutTime(10);
        return NSServer().ayncCaip();
    }
    // Launch: the root controller in its window, past its first timers.
    SwitchViewController* launch() {
        if (!delegate) load();
        delegate->didFinishLaunching();
        root()->orientation().firstAutorotate();
        return root();
    }
    SwitchViewController* root() const { return delegate ? delegate->switchViewController() : nullptr; }

    void stand(bool landscape) {
        root()->resize(landscape ? QSize(1024, 748) : QSize(768, 1004));
        settle();
        root()->orientation().willAnimateRotationToInterfaceOrientation(
            landscape ? InterfaceOrientation::LandscapeRight : InterfaceOrientation::Portrait, 0);
        settle();
    }

    static void settle() {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    static bool waitFor(const std::function<bool()>& cond, int ms = 60000) { return testutil::waitFor(cond, ms); }
    void shot(const QString& name) { testutil::shot(root(), QStringLiteral("app"), name); }
    // The same, once `view` is found at `frame` in the root view.
    void shot(const QString& name, const QWidget* view, const QRect& frame) {
        testutil::expectPlaced(view, root(), frame);
        shot(name);
    }
    // An alert covers the root view with its panel in the middle.
    void shot(const QString& name, const AlertView* alert) {
        ASSERT_TRUE(alert);
        testutil::expectCentred(alert->panel(), root(), alert->panel()->size());
        shot(name, alert, fullArea());
    }
    static QRect fullArea() { return QRect(0, 0, s_width, s_height); }
    // Where the keypad and the selection dialog stand: centred, 30 points
    // above the middle.
    static QRect aboveMiddle(QSize size) {
        return QRect(QPoint((s_width - size.width()) / 2, (s_height - size.height()) / 2 - 30), size);
    }
    static QRect keypadArea() { return aboveMiddle(QSize(315, 463)); }
    static QRect selectArea() { return aboveMiddle(QSize(508, 363)); }

    std::unique_ptr<OrvexPadForIpadAppDelegate> delegate;

private:
    QTemporaryDir m_dir;
};
