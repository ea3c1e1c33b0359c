#include "UIWelcomeViewController.h"

#include "LoginKinds.h"
#include "NSServer.h"
#include "ResourceImage.h"
#include "SwitchViewController.h"

#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace {

QPushButton* welcomeButton(const QString& text, bool large, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(large ? QStringLiteral("QPushButton { background: #8a2d19; color: white; border: 2px solid #d8b25a;"
                                            " border-radius: 14px; font-size: 28px; font-weight: bold; }"
                                            "QPushButton:pressed { background: #6a2212; }")
                           : QStringLiteral("QPushButton { background: rgba(58,33,21,200); color: #f3e6c8;"
                                            " border: 1px solid #d8b25a; border-radius: 10px; font-size: 18px; }"
                                            "QPushButton:pressed { background: rgba(30,16,10,220); }"));
    return b;
}

} // namespace

UIWelcomeViewController::UIWelcomeViewController(bool reload, QWidget* parent)
    : PlaceholderScreen(QStringLiteral("欢迎光临"), parent) {
    (void)reload;
    m_hasSkin = QFileInfo::exists(NSServer::getSkinsPath() + QStringLiteral("/INTERFACE.XML"));
    // The welcome picture carries its own greeting.
    backButton()->hide();
    titleLabel()->hide();
    m_begin = welcomeButton(QStringLiteral("开始点菜"), true, this);
    m_begin->setObjectName(QStringLiteral("begin"));
    m_list = welcomeButton(QStringLiteral("已点菜品"), false, this);
    m_list->setObjectName(QStringLiteral("list"));
    m_search = welcomeButton(QStringLiteral("搜索"), false, this);
    m_search->setObjectName(QStringLiteral("search"));
    m_set = welcomeButton(QStringLiteral("设置"), false, this);
    m_set->setObjectName(QStringLiteral("set"));
    connect(m_begin, &QPushButton::clicked, this, [this] {
        if (rootController()) rootController()->begin();
    });
    connect(m_list, &QPushButton::clicked, this, [this] {
        if (rootController()) rootController()->welShowDishList();
    });
    connect(m_search, &QPushButton::clicked, this, [this] {
        if (rootController()) rootController()->showSearchViewController();
    });
    connect(m_set, &QPushButton::clicked, this, [this] {
        if (rootController()) rootController()->set();
    });
}

bool UIWelcomeViewController::shouldAutorotateToInterfaceOrientation(int orientation) {
    PlaceholderScreen::shouldAutorotateToInterfaceOrientation(orientation);
    update();
    return true;
}

void UIWelcomeViewController::loginBack(int loginType, bool success) {
    record(QStringLiteral("loginBack:%1:%2").arg(loginType).arg(success));
    if (!success) return;
    if (loginType == LoginKind::kSettings && rootController()) rootController()->set();
    else if (loginType == LoginKind::kSetDesk && rootController()) rootController()->chooseSetDesk(LoginKind::kLoggedIn);
    NSServer::setIsWaiterUser(false);
}

void UIWelcomeViewController::resizeEvent(QResizeEvent* e) {
    PlaceholderScreen::resizeEvent(e);
    const bool landscape = width() > height();
    const int bw = 300, bh = 84;
    m_begin->setGeometry((width() - bw) / 2, height() - (landscape ? 170 : 230), bw, bh);
    const int sy = height() - 60;
    m_list->setGeometry(24, sy, 140, 44);
    m_search->setGeometry(180, sy, 120, 44);
    m_set->setGeometry(width() - 124, sy, 100, 44);
}

void UIWelcomeViewController::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const bool landscape = width() > height();
    const QPixmap back = ResourceImage::load(landscape ? QStringLiteral("1-0.jpg") : QStringLiteral("1-1.jpg"));
    if (!back.isNull()) p.drawPixmap(rect(), back);
    else p.fillRect(rect(), QColor(0xf3, 0xe6, 0xc8));
}
