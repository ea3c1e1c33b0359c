// The terminal as a process of its own, for the fault-injection test that
// stops it with SIGKILL: the real start-up load, root controller, table
// dialog and order list screen (offscreen), driven by one command a line on
// standard input as a waiter would drive them. Each command is answered with
// one line on standard output.
//
//   reliability_terminal DOCUMENTS-FOLDER PORT TIMEOUT-SECONDS [sync SERVER-PORT]
//
// "sync" first fetches the restaurant's data straight from the server.
//
//   login ID PASSWORD         the waiter logs in ("ok" or "no CODE")
//   table CODE GUESTS         chooses a table in the table dialog, guests for a free one
//                             ("ok CURRENT-TABLE-ID")
//   order DISH QTY TASTE REMARK   a line on the current table ("-" for no taste)
//   send                      the order list's send, confirmed ("ok PENDING-LINES-LEFT")
//   save N                    saves the current table N times
//   quit
#include "AlertView.h"
#include "Animator.h"
#include "NSATreeClass.h"
#include "NSCaipDBClass.h"
#include "NSDeskClass.h"
#include "NSDishClass.h"
#include "NSServer.h"
#include "NSUserClass.h"
#include "OrderListTags.h"
#include "OrderSender.h"
#include "OrvexPadForIpadAppDelegate.h"
#include "SwitchViewController.h"
#include "UIDishLViewController.h"
#include "UINumViewController.h"
#include "UISelectViewController.h"
#include "VirtualButton.h"
#include "InterfaceOrientation.h"
#include "SelectDialogDriver.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

std::unique_ptr<OrvexPadForIpadAppDelegate> g_app;

SwitchViewController* root() { return g_app->switchViewController(); }

void settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

void answer(const QString& text) {
    std::fputs(text.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void dismissAlerts() {
    for (AlertView* a : AlertView::openAlerts()) a->dismiss();
    settle();
}

void tap(QWidget* view, const QRectF& where) {
    QTest::mouseClick(view, Qt::LeftButton, {}, where.center().toPoint());
    settle();
}

// Taps down to entry k of the dialog's list, room first, paging on.
bool pick(UISelectViewController* d, int k) { return testutil::tapDownTo(d, k, tap) == 0; }

QString login(const QString& id, const QString& password) {
    auto user = std::make_shared<NSUserClass>();
    user->m_strUserID = id;
    user->m_strPassword = password;
    const int code = NSServer().login(*user);
    if (code != 0) return QStringLiteral("no %1").arg(code);
    NSServer::setNowUser(user);
    NSServer::setIsWaiterUser(true);
    return QStringLiteral("ok");
}

QString chooseTable(const QString& code, const QString& guests) {
    root()->chooseDesk(false);
    settle();
    UISelectViewController* d = root()->selectViewController();
    const auto map = NSServer::getDesks();
    int k = -1;
    for (int i = 1; d && i < map->m_length; ++i)
        if (map->m_code[i] == code && map->GetChildNumber(i) == 0) k = i;
    if (d && k > 0 && pick(d, k)) tap(d, d->m_btOK()->location());
    if (root()->selectViewController()) root()->SelectDlgCancel();
    settle();
    if (UINumViewController* num = root()->numViewController()) {
        num->setM_strNum(guests);
        root()->NumDlgOk();
        settle();
        if (root()->numViewController()) root()->NumDlgCancel();
    }
    dismissAlerts();
    return QStringLiteral("ok ") + NSServer::getNowDesk()->m_strDeskID;
}

QString order(const QString& dishId, float qty, const QString& taste, const QString& remark) {
    const auto db = NSServer::getCaipDB();
    const CaipPtr caip = db ? db->GetCaipFromID(dishId) : CaipPtr();
    if (!caip) return QStringLiteral("no dish");
    auto line = std::make_shared<NSDishClass>();
    line->CopyCaip(caip);
    line->m_fQuantity = qty;
    line->m_iState = NSDishClass::kStateNew;
    line->m_struid = QStringLiteral("-1");
    if (taste != QLatin1String("-")) line->AddKouwID(taste);
    line->m_strRemark = remark;
    NSServer::getNowDesk()->m_DishList.append(line);
    NSServer::saveSelectDish();
    return QStringLiteral("ok");
}

QString send() {
    root()->welShowDishList();
    settle();
    UIDishLViewController* list = root()->listViewController();
    if (!list) return QStringLiteral("no list");
    list->findChild<QPushButton*>(QStringLiteral("bt_send"))->click();
    settle();
    for (AlertView* a : AlertView::openAlerts())
        if (a->tag() == OrderListTags::kAlertSendConfirm) {
            a->pressButton(1);
            break;
        }
    settle();
    dismissAlerts();
    root()->welDishListBack();
    settle();
    int pending = 0;
    for (const DishPtr& l : NSServer::getNowDesk()->m_DishList) pending += l && OrderSender::isPending(*l);
    return QStringLiteral("ok %1").arg(pending);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: reliability_terminal DOCUMENTS-FOLDER PORT TIMEOUT-SECONDS [sync SERVER-PORT]\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    QApplication app(argc, argv);
    Animator::setInstant(true);
    const QString doc = QString::fromLocal8Bit(argv[1]);
    const int port = QString::fromLatin1(argv[2]).toInt();
    const int timeout = QString::fromLatin1(argv[3]).toInt();
    const bool sync = argc > 5 && std::string(argv[4]) == "sync";

    NSServer::setWifiCheck([] { return true; });
    g_app = std::make_unique<OrvexPadForIpadAppDelegate>(doc);
    NSServer::setIP(QStringLiteral("127.0.0.1"));
    NSServer::setOutTime(timeout);
    if (sync) {
        NSServer::setPort(QString::fromLatin1(argv[5]).toInt());
        if (!NSServer().ayncCaip()) {
            std::fprintf(stderr, "reliability_terminal: the sync failed\n");
            return 1;
        }
    }
    NSServer::setPort(port);
    g_app->didFinishLaunching();
    root()->orientation().firstAutorotate();
    root()->resize(1024, 748);
    settle();
    dismissAlerts();
    answer(QStringLiteral("ready"));

    std::string text;
    while (std::getline(std::cin, text)) {
        const QStringList w = QString::fromUtf8(text).split(u' ', Qt::SkipEmptyParts);
        if (w.isEmpty()) continue;
        const QString c = w[0];
        if (c == QLatin1String("login") && w.size() == 3) {
            answer(login(w[1], w[2]));
        } else if (c == QLatin1String("table") && w.size() == 3) {
            answer(chooseTable(w[1], w[2]));
        } else if (c == QLatin1String("order") && w.size() == 5) {
            answer(order(w[1], w[2].toFloat(), w[3], w[4]));
        } else if (c == QLatin1String("send")) {
            answer(send());
        } else if (c == QLatin1String("save") && w.size() == 2) {
            for (int i = w[1].toInt(); i > 0; --i) NSServer::saveSelectDish();
            answer(QStringLiteral("ok"));
        } else if (c == QLatin1String("quit")) {
            break;
        } else {
            answer(QStringLiteral("no command"));
        }
    }
    g_app.reset();
    return 0;
}
