#pragma once
// The settings screen as a person meets it: the terminal started on a fresh
// documents folder, a user, the screen opened through the root, rows tapped
// and fields typed into by name; toasts recorded on their way to the root.

#include "DialogTags.h"
#include "AlertView.h"
#include "AppTest.h"
#include "NSUserClass.h"
#include "ScreenHost.h"
#include "SettingsConstants.h"
#include "TableView.h"
#include "TableViewCell.h"
#include "UISetViewController.h"

#include <QFile>
#include <QFileInfo>
#include <QTcpServer>

// Passes everything on to the root and keeps the toasts' texts in order.
class ToastRecorder : public ScreenHost {
public:
    explicit ToastRecorder(ScreenHost* root) : m_root(root) {}
    QStringList toasts;
    QList<bool> idleHolds;
    void showAyncStyle(const QString& text) override {
        toasts << text;
        m_root->showAyncStyle(text);
    }
    void showWaitLogo() override { m_root->showWaitLogo(); }
    void releaseWaitLogo() override { m_root->releaseWaitLogo(); }
    void showAlert(const QString& t, const QString& m, const QString& b) override { m_root->showAlert(t, m, b); }
    void runExchange(const std::function<void()>& work) override { m_root->runExchange(work); }
    bool playSoundFile(const QString& path) override { return m_root->playSoundFile(path); }
    void setIdleTimerDisabled(bool disabled) override {
        idleHolds << disabled;
        m_root->setIdleTimerDisabled(disabled);
    }

private:
    ScreenHost* m_root;
};

class SettingsTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        load();
        // Nothing listens on the server port unless a test starts a server.
        NSServer::setPort(deadPort());
    }
    void TearDown() override {
        if (NSServer::getRootController() == m_recorder.get()) NSServer::setRootController(root());
        AppTest::TearDown();
    }

    static int deadPort() {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        return probe.serverPort();
    }

    QString data(const QString& name) const { return docPath() + QStringLiteral("/data/") + name; }
    QString skins(const QString& name) const { return docPath() + QStringLiteral("/skins/") + name; }
    QString ini() const { return QString::fromUtf8(testutil::readFile(data(QStringLiteral("Orvex.ini")))); }
    static void touch(const QString& path, const QByteArray& bytes = "x") {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
        f.write(bytes);
    }

    void removeSkin() { QFile::remove(skins(QStringLiteral("INTERFACE.XML"))); }
    static void asAdmin() {
        auto u = std::make_shared<NSUserClass>();
        u->m_strUserDesc = NSServer::adminUserDesc();
        u->m_strUserName = NSServer::getAdminCode();
        NSServer::setNowUser(u);
    }
    static void asWaiter() {
        auto u = std::make_shared<NSUserClass>();
        u->m_strUserID = u->m_strUserName = QStringLiteral("001");
        u->m_strUserDesc = QStringLiteral("服务员");
        NSServer::setNowUser(u);
    }

    // The root in its window, standing as asked, with the settings open.
    UISetViewController* open(bool landscape = true) {
        if (!root()) launch();
        // The demo-data offer of a first start is not what these tests are about.
        if (AlertView* offer = alert(AlertTag::kDemoData)) offer->pressButton(0);
        stand(landscape);
        m_recorder = std::make_unique<ToastRecorder>(root());
        NSServer::setRootController(m_recorder.get());
        root()->set();
        settle();
        return root()->setViewController();
    }
    QStringList toasts() const { return m_recorder ? m_recorder->toasts : QStringList(); }
    QList<bool> idleHolds() const { return m_recorder ? m_recorder->idleHolds : QList<bool>(); }

    TableView* table() const { return root()->setViewController()->talbe(); }
    // The row's cell, scrolled into view (its controls are built with it).
    TableViewCell* cell(int section, int row) {
        TableView* t = table();
        t->scrollToRow({section, row}, TableView::ScrollPosition::Middle);
        settle();
        return t->cellForRow({section, row});
    }
    void tap(int section, int row) {
        TableViewCell* c = cell(section, row);
        ASSERT_TRUE(c);
        QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(40, c->height() / 2));
        settle();
    }
    static void type(QLineEdit* field, const QString& text) {
        ASSERT_TRUE(field);
        field->clear();
        QTest::keyClicks(field, text);
    }
    static AlertView* alert(int tag = -1) {
        for (AlertView* a : AlertView::openAlerts())
            if (tag < 0 || a->tag() == tag) return a;
        return nullptr;
    }
    void screenshot(const QString& name) { testutil::shot(root(), QStringLiteral("settings"), name); }

private:
    std::unique_ptr<ToastRecorder> m_recorder;
};
