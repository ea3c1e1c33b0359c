#include "UIWelcomeViewController.h"

#include "ImageButton.h"
#include "ImageView.h"
#include "InterfaceOrientation.h"
#include "LanguageText.h"
#include "NSCaipDBClass.h"
#include "NSScreen.h"

#include "AccessRules.h"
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
#include "SoldOutRefresh.h"
#include "SkinDescription.h"
#include "SwipeRecognizer.h"
#include "SwitchViewController.h"
#include "VirtualButton.h"
#include "VirtualCaipShow.h"
#include "VirtualForm.h"

#include <QFileInfo>

#include <QPainter>
#include <QShowEvent>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

QColor skinColor(const std::optional<SkinDescription::Color>& c, const QColor& fallback) {
    // Fractions are used as they stand: values above 1 are not scaled down.
    return c ? QColor::fromRgbF(c->red, c->green, c->blue) : fallback;
}

// The caption of a button: its text; for a dish marker ("/CAIPNAME 4001]")
// that dish's name or price, none when the marker names no dish; for a
// language marker ("/LANG begin]") the language text of that key, so that a
// skin's own words follow the language chosen.
QString caption(const QString& text) {
    const bool name = text.contains(QLatin1String("/CAIPNAME"));
    const bool language = text.contains(QLatin1String(SkinConstants::kLanguageMarker));
    if (!name && !language && !text.contains(QLatin1String("/CAIPPRICE"))) return text;
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    if (blank < 0) return QString();
    // The marker closes with one character after the id.
    const QString id = text.mid(blank + 1, text.size() - blank - 2);
    if (language) return NSServer::getLangueManager()->word(id);
    const auto db = NSServer::getCaipDB();
    const CaipPtr caip = db ? db->GetCaipFromID(id) : nullptr;
    if (!caip) return QString();
    if (name) return caip->m_strName;
    // A dish priced when it is ordered has no price of its own to show.
    return caip->isPricedWhenOrdered() ? QStringLiteral("时价") : caip->m_strPrice;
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

UIWelcomeViewController::UIWelcomeViewController(bool buffer, QWidget* parent) : TouchView(parent), m_buffer(buffer) {
    setObjectName(QStringLiteral("UIWelcomeViewController"));
    m_imageView = new ImageView(this);
    m_imageView->setObjectName(QString::fromUtf8(SkinConstants::kBackgroundName));
    m_imageView->setGeometry(rect());
    m_imageView->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_imageView->lower();
    if (!buffer) m_hasXml = RelsolveXmlToForm();

    m_pause = new QTimer(this);
    m_pause->setSingleShot(true);
    m_pause->setInterval(kMoviePauseMs);
    connect(m_pause, &QTimer::timeout, this, [this] { clearPlay(); });

    // A skinned screen, and a buffer, show forms instead of the default screen.
    if (!m_hasXml && !buffer) {
        m_toolBar = new ImageView(this);
        m_toolBar->setObjectName(QStringLiteral("toolBar"));
        m_toolBar->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_set = new ImageButton(this);
        m_set->setObjectName(QStringLiteral("bt_set"));
        m_begin = new ImageButton(this);
        m_begin->setObjectName(QStringLiteral("bt_begin"));
        for (ImageButton* b : {m_set, m_begin}) {
            b->setCursor(Qt::PointingHandCursor);
            b->setFont(PlatformFont::boldSystem(20));
        }
        connect(m_set, &ImageButton::clicked, this, [this] { set(); });
        connect(m_begin, &ImageButton::clicked, this, [this] { begin(); });
        showInterface();
    }
    if (!buffer) {
        // Swipes turn pages; a swipe's own touch end runs no button.
        auto* left = new SwipeRecognizer(this, SwipeRecognizer::Left);
        connect(left, &SwipeRecognizer::swiped, this, [this] { nextPage(); });
        auto* right = new SwipeRecognizer(this, SwipeRecognizer::Right);
        connect(right, &SwipeRecognizer::swiped, this, [this] { lastPage(); });
    }
    if (m_screen) m_screen->screenBegin();
}

void UIWelcomeViewController::showEvent(QShowEvent* e) {
    TouchView::showEvent(e);
    // The home screen's form comes into view: its dishes show today's marks.
    if (!m_buffer && !e->spontaneous()) SoldOutRefresh::request();
    // The form goes up with the view, once the root holds this screen (a
    // category-grid button asks it for the picker).
    if (m_formsShown) return;
    m_formsShown = true;
    if (m_hasXml) showFormFor(NSServer::getIsHengB());
}

UIWelcomeViewController::~UIWelcomeViewController() {
    // A page turn's buffer may hold the last share of the form that would
    // delete it at its end: it is going already.
    for (const auto& form : std::as_const(m_forms))
        if (form) form->forgetBuffer(this);
    if (m_screen) m_screen->screenOver();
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

void UIWelcomeViewController::showInterface() {
    if (m_toolBar && m_set && m_begin) {
        const int type = NSServer::getInterfaceType();
        const QPixmap bar = ResourceImage::load(QStringLiteral("%1-2.png").arg(type));
        if (!bar.isNull()) m_toolBar->setImage(bar);
        const QPixmap button = ResourceImage::load(QStringLiteral("%1-16.png").arg(type));
        if (!button.isNull())
            for (ImageButton* b : {m_set, m_begin}) b->setBackgroundImage(button);
        m_set->setText(langText("set"));
        m_begin->setText(langText("begin"));
        layoutDefaultScreen();
    }
    update();
}

void UIWelcomeViewController::layoutDefaultScreen() {
    if (!m_toolBar) return;
    // The toolbar runs along the foot of the welcome picture; its buttons
    // keep to the middle, clear of the corners of the hidden gesture.
    const int bar = 64, bw = 120, bh = 44, gap = 40;
    m_toolBar->setGeometry(0, height() - bar, width(), bar);
    const int y = height() - bar + (bar - bh) / 2;
    m_set->setGeometry(width() / 2 - gap / 2 - bw, y, bw, bh);
    m_begin->setGeometry(width() / 2 + gap / 2, y, bw, bh);
    m_toolBar->raise();
    m_set->raise();
    m_begin->raise();
}

void UIWelcomeViewController::showFormFor(bool landscape) {
    VirtualForm* shown = nowForm();
    if (!m_hasXml || !shown) {
        showInterface();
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
    const bool landscape = InterfaceOrientation::isLandscape(orientation);
    const bool portrait = InterfaceOrientation::isPortrait(orientation);
    if (landscape) setGeometry(QRect(pos(), QSize(1024, 748)));
    else if (portrait) setGeometry(QRect(pos(), QSize(768, 1004)));
    if (landscape || portrait) showFormFor(landscape);
    update();
    return true;
}

void UIWelcomeViewController::loginBack(int loginType, bool success) {
    if (!success) return;
    if (loginType == LoginKind::kSettings) set(LoginKind::kLoggedIn);
    else if (loginType == LoginKind::kSetDesk && rootController()) rootController()->chooseSetDesk(LoginKind::kLoggedIn);
    NSServer::setIsWaiterUser(false);
}

bool UIWelcomeViewController::isSubViewShow(bool keep) {
    SwitchViewController* root = rootController();
    UILoginViewController* panel = root ? root->loginViewController() : nullptr;
    if (!panel) return false;
    if (!keep) panel->onCancel();
    return true;
}

void UIWelcomeViewController::touchesBegan(const QPointF& pos, int tapCount) {
    TouchView::touchesBegan(pos, tapCount);
    if (m_screen && m_screen->timer()) {
        m_screen->screenOver();
        m_screen->screenBegin();
    }
    if (!m_canTouch || isSubViewShow(true)) return;
    m_gestureStart = pos;
    if (VirtualForm* form = nowForm()) form->onButtonDown(pos, this);
}

void UIWelcomeViewController::touchesMoved(const QPointF& pos) {
    TouchView::touchesMoved(pos);
    if (!m_canTouch || m_gestureStart.x() < 0 || m_gestureStart.y() < 0) return;
    const qreal dx = m_gestureStart.x() - pos.x();
    const qreal dy = m_gestureStart.y() - pos.y();
    // Downward drift does not matter; upward drift beyond a little does.
    if (std::abs(dx) >= kSwipeAcross && dy <= kSwipeMostUp) m_isTurn = true;
}

void UIWelcomeViewController::touchesEnded(const QPointF& pos, int tapCount) {
    TouchView::touchesEnded(pos, tapCount);
    if (!m_canTouch) {
        if (tapCount == 2) {
            stop();
            m_canTouch = true;
        }
        return;
    }
    if (isSubViewShow(false)) return;
    m_gestureStart = pos;
    const qreal x = pos.x(), y = pos.y();
    if (x < 50 && y < 50 && m_touchNum < 2) {
        ++m_touchNum;
    } else if (((x > 700 && y > 950) || (x > 960 && y > 700)) && m_touchNum >= 2) {
        if (++m_touchNum == 4) {
            m_touchNum = 0;
            m_isTurn = false;
            set();
            return;
        }
    } else {
        m_touchNum = 0;
    }
    if (m_isTurn) {
        m_isTurn = false;
        return;
    }
    if (VirtualForm* form = nowForm()) form->onButtonUp(pos, this);
}

void UIWelcomeViewController::begin() {
    if (isSubViewShow(false)) return;
    if (rootController()) rootController()->begin();
}

void UIWelcomeViewController::set(const QString& sender) {
    SwitchViewController* root = rootController();
    if (!root) return;
    if (isSubViewShow(false)) return;
    if (AccessRules::isDemoConfiguration() || sender == LoginKind::kLoggedIn) {
        root->set();
        return;
    }
    root->login(this, LoginKind::kSettings);
}

int UIWelcomeViewController::formNumber(const QString& name) {
    bool ok = false;
    const int n = name.startsWith(QLatin1String("Form")) ? name.mid(4).toInt(&ok) : 0;
    return ok && n > 0 ? n : 0;
}

QList<VirtualForm*> UIWelcomeViewController::formsInNumberOrder() const {
    QList<std::pair<int, VirtualForm*>> numbered;
    for (auto it = m_forms.cbegin(); it != m_forms.cend(); ++it)
        if (const int n = formNumber(it.key()); n > 0 && it.value()) numbered.append({n, it.value().get()});
    std::sort(numbered.begin(), numbered.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<VirtualForm*> out;
    for (const auto& [n, form] : numbered)
        out << form;
    return out;
}

void UIWelcomeViewController::nextPage() { turnPage(true); }
void UIWelcomeViewController::lastPage() { turnPage(false); }

void UIWelcomeViewController::turnPage(bool forward) {
    VirtualForm* form = nowForm();
    if (!form) return;
    m_gestureStart = QPointF(-100, -100);
    m_canTouch = false;
    if (form->noState()) {
        forward ? form->virtualNextPage() : form->virtualLastPage();
        if (form->pagenum() >= 0 && form->pagenum() < form->pagenumsize()) {
            // Touches wait for the curl: the old page is still seen lifting.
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
    // Forms of one swipe group share their Scoll mark; there is no
    // wrap-around, and a missing number is passed over: only the forms that
    // exist are visited, however far apart their numbers.
    // The form shown may be its twin of the other orientation: its number
    // places it.
    const int n = formNumber(form->formName());
    QList<VirtualForm*> ordered = formsInNumberOrder();
    if (!forward) std::reverse(ordered.begin(), ordered.end());
    VirtualForm* target = nullptr;
    for (VirtualForm* candidate : std::as_const(ordered)) {
        const int i = formNumber(candidate->formName());
        if (n > 0 && (forward ? i > n : i < n) && candidate->noScoll() == form->noScoll()) {
            target = candidate;
            break;
        }
    }
    if (target) {
        form->goForm(target, forward, this);
        if (!forward && nowForm()) {
            nowForm()->overPageNum();
            nowForm()->showVirtualCaips();
            nowForm()->flashCaip(this);
        }
    }
    m_canTouch = true;
}

void UIWelcomeViewController::play(const QRectF& frame, const QString& name) {
    if (!m_canPlay) {
        auto* alert = new AlertView(langText("tishi"), langText("play1"), nullptr, langText("onok"), {}, this);
        alert->setObjectName(QStringLiteral("play1"));
        alert->show();
        return;
    }
    // Names come from the skin: only a plain file of the movie folder plays.
    const QString file = name.toUpper();
    if (!TextUtil::isSafeFileName(file)) return;
    if (m_screen) m_screen->screenOver();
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
    if (m_screen) m_screen->screenBegin();
}

bool UIWelcomeViewController::isCovered() const {
    if (!isVisible()) return true;
    const QWidget* parent = parentWidget();
    if (!parent) return false;
    // Later children of the root lie above; a toast does not cover the screen.
    const QObjectList& siblings = parent->children();
    for (qsizetype i = siblings.indexOf(const_cast<UIWelcomeViewController*>(this)) + 1; i < siblings.size(); ++i) {
        const auto* w = qobject_cast<const QWidget*>(siblings[i]);
        if (w && !w->isWindow() && w->isVisible() && w->geometry().contains(geometry())) return true;
    }
    return false;
}

void UIWelcomeViewController::resizeEvent(QResizeEvent* e) {
    TouchView::resizeEvent(e);
    m_imageView->setGeometry(rect());
    layoutDefaultScreen();
}

void UIWelcomeViewController::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Under a form's background; on its own when there is no skin, no form
    // or no background file.
    const QPixmap back = ResourceImage::load(NSServer::getIsHengB() || width() > height() ? QStringLiteral("1-0.jpg")
                                                                                         : QStringLiteral("1-1.jpg"));
    if (!back.isNull()) p.drawPixmap(rect(), back);
    else p.fillRect(rect(), QColor(0xf3, 0xe6, 0xc8));
}
