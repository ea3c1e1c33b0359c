#include "UIWelcomeViewController.h"

#include "ImageView.h"
#include "InterfaceOrientation.h"
#include "NSCaipDBClass.h"
#include "NSScreen.h"

#include "AlertView.h"
#include "LoginKinds.h"
#include "MoviePlayer.h"
#include "NSLangueManager.h"
#include "TextUtil.h"
#include "UILoginViewController.h"
#include "NSServer.h"
#include "PageTurn.h"
#include "PlatformFont.h"
#include "ResourceImage.h"
#include "SkinConstants.h"
#include "SkinDescription.h"
#include "SwitchViewController.h"
#include "VirtualButton.h"
#include "VirtualCaipShow.h"
#include "VirtualForm.h"

#include <QFileInfo>
#include <QMouseEvent>

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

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

QColor skinColor(const std::optional<SkinDescription::Color>& c, const QColor& fallback) {
    // Fractions are used as they stand: values above 1 are not scaled down.
    return c ? QColor::fromRgbF(c->red, c->green, c->blue) : fallback;
}

// The caption of a button: its text, or for a dish marker ("/CAIPNAME 4001]")
// that dish's name or price; none when the marker names no dish.
QString caption(const QString& text) {
    const bool name = text.contains(QLatin1String("/CAIPNAME"));
    if (!name && !text.contains(QLatin1String("/CAIPPRICE"))) return text;
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    if (blank < 0) return QString();
    // The marker closes with one character after the id.
    const QString id = text.mid(blank + 1, text.size() - blank - 2);
    const auto db = NSServer::getCaipDB();
    const CaipPtr caip = db ? db->GetCaipFromID(id) : nullptr;
    if (!caip) return QString();
    return name ? caip->m_strName : caip->m_strPrice;
}

std::unique_ptr<VirtualButton> makeButton(const SkinDescription::Button& b) {
    auto button = std::make_unique<VirtualButton>();
    button->setIsResImage(false);
    button->setUpImageView(b.skin);
    button->setDownImageView(b.skinF);
    button->setFunc(b.func);
    if (!b.text.isEmpty()) {
        const QString text = caption(b.text);
        // A skin without a size gets the platform's label size.
        if (!text.isEmpty())
            button->setText(text, skinColor(b.textColor, Qt::black), PlatformFont::system(b.textSize > 0 ? b.textSize : 17));
    }
    button->setLocation(b.rect);
    return button;
}

std::unique_ptr<VirtualCaipShow> makeTile(const SkinDescription::Tile& t, int number) {
    auto tile = std::make_unique<VirtualCaipShow>();
    tile->setNumber(number);
    if (t.hasImage) {
        tile->setIsShowBig(t.isShowBig);
        tile->setLocationI(t.locationI);
    }
    if (t.hasName) {
        tile->setLocationN(t.locationN);
        tile->setSizeN(t.sizeN);
        if (t.colorN) tile->setColorN(skinColor(t.colorN, Qt::black));
    }
    if (t.hasPrice) {
        tile->setLocationP(t.locationP);
        tile->setSizeP(t.sizeP);
        if (t.colorP) tile->setColorP(skinColor(t.colorP, Qt::black));
    }
    if (t.hasQuickSel) {
        tile->setQuickSelSkinPath(t.quickSelSkinPath);
        tile->setLocationS(t.locationS);
    }
    return tile;
}

} // namespace

UIWelcomeViewController::UIWelcomeViewController(bool buffer, QWidget* parent)
    : PlaceholderScreen(QStringLiteral("欢迎光临"), parent) {
    // The welcome picture carries its own greeting.
    backButton()->hide();
    titleLabel()->hide();
    m_imageView = new ImageView(this);
    m_imageView->setObjectName(QString::fromUtf8(SkinConstants::kBackgroundName));
    m_imageView->setGeometry(rect());
    m_imageView->lower();
    if (!buffer) m_hasXml = RelsolveXmlToForm();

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
    connect(m_set, &QPushButton::clicked, this, [this] { set(); });
    m_pause = new QTimer(this);
    m_pause->setSingleShot(true);
    m_pause->setInterval(kMoviePauseMs);
    connect(m_pause, &QTimer::timeout, this, [this] { m_canPlay = true; });
    // A skinned screen, and a buffer, show forms instead of the default screen.
    if (m_hasXml || buffer)
        for (QPushButton* b : {m_begin, m_list, m_search, m_set}) b->hide();
}

void UIWelcomeViewController::showEvent(QShowEvent* e) {
    PlaceholderScreen::showEvent(e);
    // The form goes up with the view, once the root holds this screen (a
    // category-grid button asks it for the picker).
    if (m_formsShown) return;
    m_formsShown = true;
    if (m_hasXml) showFormFor(NSServer::getIsHengB());
}

// The forms take their views with them; a buffer's form is not its own.
UIWelcomeViewController::~UIWelcomeViewController() {
    if (m_moviePlayer) m_moviePlayer->stop();
}

VirtualForm* UIWelcomeViewController::nowForm() const { return m_nowForm.data(); }

void UIWelcomeViewController::setNowForm(VirtualForm* form) { m_nowForm = form; }

bool UIWelcomeViewController::RelsolveXmlToForm() {
    if (auto* root = dynamic_cast<SwitchViewController*>(NSServer::getRootController())) root->unShowCplb2();
    NSServer::setMustHeng(false);
    NSServer::setMustShu(false);
    NSServer::setIsSend(true);
    if (!getFormXmlWithName(QString::fromUtf8(SkinConstants::kMainFile), m_forms)) return false;
    if (!getFormXmlWithName(QString::fromUtf8(SkinConstants::kOtherFile), m_forms2) && !NSServer::isMustHeng())
        NSServer::setMustShu(true);
    return true;
}

bool UIWelcomeViewController::getFormXmlWithName(const QString& name, FormMap& forms) {
    const QString main = QString::fromUtf8(SkinConstants::kMainFile);
    QString path = NSServer::getSkinsPath() + QLatin1Char('/') + name;
    if (!QFileInfo::exists(path)) {
        const QString fallback = NSServer::getSkinsPath() + QLatin1Char('/') + QString::fromUtf8(SkinConstants::kFallbackFile);
        if (name != main || !QFileInfo::exists(fallback)) return false;
        path = fallback;
    }
    const SkinDescription skin =
        SkinDescription::fromDeciphered(NSServer().stringDataReadFromFile(path, SkinDescription::keyBytes()));

    if (name == main) {
        if (skin.screenWidth == QLatin1String(SkinConstants::kLandscapeWidth)) NSServer::setMustHeng(true);
        m_screen = std::make_unique<NSScreen>();
        m_screen->setWelcomeViewController(this);
        m_screen->setTime(skin.screensaverTime / 1000);
        m_screen->setFunc(skin.screensaverFunc);
        // Without the element the company number is cleared (it reads "0").
        NSServer::setJtNO(skin.compId ? *skin.compId : QString());
    }

    const auto db = NSServer::getCaipDB();
    for (const SkinDescription::Form& f : skin.forms) {
        auto form = std::make_shared<VirtualForm>();
        form->setNoState(f.noState);
        if (f.number == 1 && skin.mainForm.isEmpty()) m_nowForm = form.get();
        form->setFormName(f.name);
        form->setNoScoll(f.scoll);
        form->setImageView(f.skin);
        if (form->noState()) {
            const CplbTreePtr tree =
                db ? NSCplbTreeClass::getCplbTreeFromCplbTrees(f.categoryId, db->rootCplbTrees) : nullptr;
            // A dish-tile form needs a category and at least one tile to page.
            if (tree && !f.tiles.isEmpty()) form->setUseCplbTree(tree);
            else form->setNoState(false);
        }
        if (form->noState())
            for (int j = 0; j < f.tiles.size(); ++j) form->addCaipShow(makeTile(f.tiles[j], j + 1));
        for (const SkinDescription::Button& b : f.buttons) form->addButton(makeButton(b));
        forms.insert(f.name, form);
        if (skin.mainForm == f.name) m_nowForm = form.get();
    }
    const QString remembered = NSServer::getWelShowFormName();
    if (!remembered.isEmpty())
        if (const auto form = m_forms.value(remembered)) m_nowForm = form.get();
    return true;
}

void UIWelcomeViewController::showFormFor(bool landscape) {
    VirtualForm* shown = nowForm();
    if (!m_hasXml || !shown) {
        update();
        return;
    }
    // The main description is the landscape one when it locks to landscape.
    const FormMap& dict = landscape && !NSServer::isMustHeng() ? m_forms2 : m_forms;
    const auto target = dict.value(shown->formName());
    if (!target) return;
    shown->unShowForm(this);
    m_nowForm = target.get();
    target->showForm(this);
    target->flashCaip(this);
}

bool UIWelcomeViewController::shouldAutorotateToInterfaceOrientation(int orientation) {
    PlaceholderScreen::shouldAutorotateToInterfaceOrientation(orientation);
    if (InterfaceOrientation::isLandscape(orientation) || InterfaceOrientation::isPortrait(orientation))
        showFormFor(InterfaceOrientation::isLandscape(orientation));
    update();
    return true;
}

void UIWelcomeViewController::loginBack(int loginType, bool success) {
    record(QStringLiteral("loginBack:%1:%2").arg(loginType).arg(success));
    if (!success) return;
    if (loginType == LoginKind::kSettings) set(LoginKind::kLoggedIn);
    else if (loginType == LoginKind::kSetDesk && rootController()) rootController()->chooseSetDesk(LoginKind::kLoggedIn);
    NSServer::setIsWaiterUser(false);
}

void UIWelcomeViewController::mousePressEvent(QMouseEvent* e) {
    if (m_canTouch && nowForm()) nowForm()->onButtonDown(e->position(), this);
}

void UIWelcomeViewController::mouseReleaseEvent(QMouseEvent* e) {
    if (m_canTouch && nowForm()) nowForm()->onButtonUp(e->position(), this);
}

void UIWelcomeViewController::mouseDoubleClickEvent(QMouseEvent* e) {
    if (m_moviePlayer) {
        stop();
        return;
    }
    mousePressEvent(e);
}

void UIWelcomeViewController::set(const QString& sender) {
    SwitchViewController* root = rootController();
    if (!root) return;
    if (UILoginViewController* panel = root->loginViewController()) {
        panel->onCancel();
        return;
    }
    const bool demo = NSServer::getJtNO().toInt() < 2 && NSServer::getIp().isEmpty();
    if (demo || sender == LoginKind::kLoggedIn) {
        root->set();
        return;
    }
    root->login(this, LoginKind::kSettings);
}

void UIWelcomeViewController::nextPage() { turnPage(true); }
void UIWelcomeViewController::lastPage() { turnPage(false); }

void UIWelcomeViewController::turnPage(bool forward) {
    VirtualForm* form = nowForm();
    if (!form) return;
    if (form->noState()) {
        forward ? form->virtualNextPage() : form->virtualLastPage();
        if (form->pagenum() >= 0 && form->pagenum() < form->pagenumsize()) {
            // Touches wait for the curl: the old page is still seen lifting.
            m_canTouch = false;
            QPointer<VirtualForm> guard(form);
            PageTurn::run(
                this, forward ? PageTurn::CurlUp : PageTurn::CurlDown,
                QString::fromUtf8(SkinConstants::kShowFormAnimation),
                [this, guard] {
                    if (!guard) return;
                    guard->showVirtualCaips();
                    guard->flashCaip(this);
                },
                this, [this](const QString&, bool) { m_canTouch = true; });
            return;
        }
        // Past either end: the page is clamped back and the form changes.
        form->showVirtualCaips();
    }
    // Forms of one swipe group share their Scoll mark; there is no wrap-around.
    bool ok = false;
    const int n = form->formName().mid(4).toInt(&ok);
    if (!ok) return;
    int highest = 0;
    for (const QString& name : m_forms.keys()) highest = std::max(highest, name.mid(4).toInt());
    VirtualForm* target = nullptr;
    for (int i = forward ? n + 1 : n - 1; forward ? i <= highest : i >= 1; forward ? ++i : --i) {
        const auto candidate = m_forms.value(QStringLiteral("Form%1").arg(i));
        if (candidate && candidate->noScoll() == form->noScoll()) {
            target = candidate.get();
            break;
        }
    }
    if (!target) return;
    form->goForm(target, forward, this);
    if (!forward && nowForm()) {
        nowForm()->overPageNum();
        nowForm()->showVirtualCaips();
        nowForm()->flashCaip(this);
    }
}

void UIWelcomeViewController::play(const QRectF& frame, const QString& name) {
    if (!m_canPlay) {
        auto* alert = new AlertView(langText("tishi"), langText("play1"), nullptr, langText("onok"), {}, this);
        alert->show();
        return;
    }
    // Names come from the skin: only a plain file of the movie folder plays.
    const QString file = name.toUpper();
    if (!TextUtil::isSafeFileName(file)) return;
    if (m_moviePlayer) stop();
    m_moviePlayer = MoviePlayer::create();
    MoviePlayer* player = m_moviePlayer.get();
    connect(player, &MoviePlayer::finished, this, [this, player] {
        if (player == m_moviePlayer.get()) stop();
    });
    connect(player, &MoviePlayer::leftFullScreen, this, [this, player] {
        if (player == m_moviePlayer.get()) fullBack();
    });
    const QString path = NSServer::getMediaPath() + QLatin1Char('/') + file;
    if (frame.topLeft().isNull() && frame.size().isNull()) {
        player->playFullScreen(path, this);
    } else {
        player->play(path, this, frame.toRect());
        m_canTouch = false;
    }
}

void UIWelcomeViewController::fullBack() {
    if (m_moviePlayer && m_moviePlayer->frame().isEmpty()) stop();
}

void UIWelcomeViewController::stop() {
    if (!m_moviePlayer) return;
    m_canPlay = false;
    m_moviePlayer->stop();
    // The player's own signal may be on the stack.
    m_moviePlayer.release()->deleteLater();
    m_pause->start();
    // However a movie in a rectangle ends, the screen takes taps again.
    m_canTouch = true;
}

void UIWelcomeViewController::resizeEvent(QResizeEvent* e) {
    PlaceholderScreen::resizeEvent(e);
    m_imageView->setGeometry(rect());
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
    // Under a form's background; on its own when there is no skin, no form
    // or no background file.
    const bool landscape = width() > height();
    const QPixmap back = ResourceImage::load(landscape ? QStringLiteral("1-0.jpg") : QStringLiteral("1-1.jpg"));
    if (!back.isNull()) p.drawPixmap(rect(), back);
    else p.fillRect(rect(), QColor(0xf3, 0xe6, 0xc8));
}
