#include "VirtualForm.h"

#include "AlertView.h"
#include "MoviePlayer.h"
#include "NSCaipDBClass.h"
#include "NSDishClass.h"
#include "NSLangueManager.h"
#include "ImageView.h"
#include "NSDeskClass.h"
#include "NSServer.h"
#include "PageTurn.h"
#include "SkinConstants.h"
#include "SwitchViewController.h"
#include "TextUtil.h"
#include "UIWelcomeViewController.h"
#include "VirtualButton.h"
#include "VirtualCaipShow.h"

#include <QFile>
#include <QPixmap>
#include <optional>

namespace {

SwitchViewController* rootController() { return dynamic_cast<SwitchViewController*>(NSServer::getRootController()); }

bool strictlyInside(const QRectF& r, const QPointF& p) {
    return p.x() > r.left() && p.x() < r.left() + r.width() && p.y() > r.top() && p.y() < r.top() + r.height();
}

} // namespace

VirtualForm::VirtualForm() = default;

VirtualForm::~VirtualForm() {
    // A change still under way loses its buffer with the form.
    delete m_bufferController.data();
}

void VirtualForm::addButton(std::unique_ptr<VirtualButton> button) {
    if (button) m_buttons.push_back(std::move(button));
}

void VirtualForm::addCaipShow(std::unique_ptr<VirtualCaipShow> tile) {
    if (!tile) return;
    tile->setSupForm(this);
    m_tiles.push_back(std::move(tile));
}

void VirtualForm::showForm(UIWelcomeViewController* w) {
    if (!w) return;
    // The name comes from the skin: only a plain file name is read.
    const QString background = m_imageView.toUpper();
    const QString path = NSServer::getSkinsPath() + QLatin1Char('/') + background;
    if (TextUtil::isSafeFileName(background) && QFile::exists(path)) w->imageView()->setImage(QPixmap(path));

    SwitchViewController* root = rootController();
    bool hasCateGrid = false;
    int number = 0;
    for (const auto& b : m_buttons) {
        ++number;
        if (b->func().contains(QLatin1String(SkinConstants::kCateGrid))) {
            hasCateGrid = true;
            if (root && !root->cplb2ViewController()) root->showCplb2(b->location().toRect(), this);
        }
        b->showButtonUp(w);
        if (b->imageView())
            b->imageView()->setObjectName(QString::fromUtf8(SkinConstants::kButtonName) + QString::number(number));
        b->setText(QString(), QColor(), std::nullopt, w);
    }
    if (!hasCateGrid && root) root->unShowCplb2();

    if (m_noState) {
        m_paging.reset(m_useCplbTree ? static_cast<int>(m_useCplbTree->caips.size()) : 0,
                       static_cast<int>(m_tiles.size()));
        for (const auto& t : m_tiles) t->createAndShow(w);
        showVirtualCaips();
    }
}

bool VirtualForm::showVirtualCaips() {
    if (!m_noState) return false;
    if (!m_paging.clampPage()) return false;
    for (int i = 0; i < static_cast<int>(m_tiles.size()); ++i) {
        const int index = m_paging.dishIndex(i);
        if (index >= 0 && m_useCplbTree && index < m_useCplbTree->caips.size())
            m_tiles[i]->showCaip(m_useCplbTree->caips.at(index));
        else
            m_tiles[i]->clean();
    }
    return true;
}

void VirtualForm::unShowForm(UIWelcomeViewController* w) {
    if (w) w->imageView()->setImage(QPixmap());
    for (const auto& b : m_buttons) {
        b->unShowButton();
        b->removeText();
    }
    if (m_noState)
        for (const auto& t : m_tiles) t->destroy();
}

void VirtualForm::onButtonDown(const QPointF& point, UIWelcomeViewController* w) {
    for (const auto& b : m_buttons)
        if (b->onButtonDown(point, w)) return;
}

void VirtualForm::onButtonUp(const QPointF& point, UIWelcomeViewController* w) {
    for (const auto& b : m_buttons) {
        if (b->onButtonUp(point, w)) {
            onFunc(b.get(), w);
            return;
        }
    }
    for (const auto& t : m_tiles) {
        if (!strictlyInside(t->imageFrame(), point)) continue;
        if (t->isShowBig()) t->showBigCaip();
        else t->selCaip();
        return;
    }
}

void VirtualForm::goForm(VirtualForm* target, bool up, UIWelcomeViewController* w) {
    if (!w) return;
    m_welcomeController = w;
    if (w->hasXml() && w->nowForm() && target) {
        const auto& twins = NSServer::getIsHengB() ? w->forms2() : w->forms();
        if (const auto twin = twins.value(target->formName())) target = twin.get();
    }
    // Changing to the form shown would let the end of the turn take it down.
    if (!target || target == w->nowForm()) return;

    VirtualForm* outgoing = w->nowForm();
    UIWelcomeViewController* buffer = nullptr;
    if (outgoing) {
        delete m_bufferController.data();
        buffer = new UIWelcomeViewController(true, w->parentWidget());
        buffer->setObjectName(QString::fromUtf8(SkinConstants::kBufferName));
        buffer->setForms(w->forms());
        buffer->setNowForm(outgoing);
        buffer->setGeometry(w->geometry());
        m_bufferController = buffer;
        outgoing->showForm(buffer);
        outgoing->unShowForm(w);
    }
    w->setNowForm(target);
    NSServer::setWelShowFormName(target->formName());
    target->showForm(w);
    target->flashCaip(w);
    NSServer::sendTV(QString::fromUtf8(SkinConstants::kNoticeGoForm), NSServer::getNowDesk()->m_strDeskID,
                     target->formName());
    if (buffer) runPageTurn(w, buffer, up);
}

void VirtualForm::runPageTurn(UIWelcomeViewController* w, UIWelcomeViewController* buffer, bool up) {
    // The turn is drawn over the view that holds both screens, from the
    // buffer's outgoing form to the welcome screen's new one.
    QWidget* host = w->parentWidget() ? w->parentWidget() : w;
    buffer->show();
    buffer->raise();
    QPointer<UIWelcomeViewController> guard(buffer);
    PageTurn::run(
        host, up ? PageTurn::CurlUp : PageTurn::CurlDown, QString::fromUtf8(SkinConstants::kShowFormAnimation),
        [guard] {
            if (guard) guard->hide();
        },
        this, [this](const QString& name, bool finished) { animationFinish(name, finished); });
}

void VirtualForm::animationFinish(const QString& name, bool finished) {
    (void)finished;
    if (m_welcomeController) m_welcomeController->setCanTouch(true);
    if (name != QLatin1String(SkinConstants::kShowFormAnimation)) return;
    UIWelcomeViewController* buffer = m_bufferController.data();
    m_bufferController = nullptr;
    if (!buffer) return;
    // A form that is back on the welcome screen meanwhile stays up there.
    VirtualForm* held = buffer->nowForm();
    if (held && (!m_welcomeController || held != m_welcomeController->nowForm())) held->unShowForm(buffer);
    buffer->hide();
    buffer->deleteLater();
}

namespace {

// The text between the first "(" and the first ")" after it; none without both.
std::optional<QString> arguments(const QString& func) {
    const qsizetype open = func.indexOf(QLatin1Char('('));
    if (open < 0) return std::nullopt;
    const qsizetype close = func.indexOf(QLatin1Char(')'), open + 1);
    if (close < 0) return std::nullopt;
    return func.mid(open + 1, close - open - 1);
}

int formNumber(const QString& name) { return name.mid(4).toInt(); }

} // namespace

void VirtualForm::onFunc(VirtualButton* button, UIWelcomeViewController* w) {
    if (!button || !w) return;
    const QString func = button->func();
    m_funcCalls << func;
    auto has = [&func](const char* keyword) { return func.contains(QLatin1String(keyword)); };
    SwitchViewController* root = rootController();

    // Any button first stops a playing movie, and does nothing else.
    if (w->moviePlayer()) {
        w->stop();
        return;
    }
    if (has(SkinConstants::kFuncSearch)) {
        if (root) root->showSearchViewController();
        return;
    }
    if (has(SkinConstants::kFuncRun) && !has(SkinConstants::kFuncRunDish)) {
        if (root) root->begin(arguments(func));
        return;
    }
    if (has(SkinConstants::kFuncOpen)) {
        // A name no form bears would change to nothing: such a button is inert.
        const auto name = arguments(func);
        const auto target = name ? w->forms().value(*name) : nullptr;
        if (!target) return;
        const VirtualForm* shown = w->nowForm() ? w->nowForm() : this;
        goForm(target.get(), formNumber(target->formName()) > formNumber(shown->formName()), w);
        return;
    }
    if (has(SkinConstants::kFuncRunDish)) {
        runDish(func, button, w);
        return;
    }
    if (has(SkinConstants::kFuncCheckList)) {
        if (root) root->welShowDishList();
        return;
    }
    if (has(SkinConstants::kFuncSet)) {
        w->set();
        return;
    }
    if (has(SkinConstants::kFuncMovie)) {
        const auto args = arguments(func);
        const QStringList parts = args ? args->split(QLatin1Char(',')) : QStringList();
        if (parts.size() < 5) return;
        const double left = parts[0].toDouble(), top = parts[1].toDouble();
        const double right = parts[2].toDouble(), bottom = parts[3].toDouble();
        w->play(QRectF(left, top, right - left, bottom - top), parts[4]);
        return;
    }
    if (has(SkinConstants::kFuncNextPage)) {
        w->nextPage();
        return;
    }
    if (has(SkinConstants::kFuncPrevPage)) w->lastPage();
}

void VirtualForm::runDish(const QString& func, VirtualButton* button, UIWelcomeViewController* w) {
    SwitchViewController* root = rootController();
    const auto args = arguments(func);
    if (!args) {
        if (root) root->begin();
        return;
    }
    const QStringList parts = args->split(QLatin1Char(','));
    const QString id = parts.first();
    const QString mode = parts.size() > 1 ? parts[1] : QStringLiteral("true");
    const auto db = NSServer::getCaipDB();
    const CaipPtr caip = db ? db->GetCaipFromID(id) : nullptr;
    if (!caip || caip->m_strName.isEmpty()) return;
    if (mode == QLatin1String("false")) {
        if (root) root->welShowBigCaip(caip);
        return;
    }
    bool unsent = false;
    for (const DishPtr& line : NSServer::getNowDesk()->m_DishList)
        if (line->m_strCaipID() == id && line->m_iState == NSDishClass::kStateNew) unsent = true;
    if (!unsent) {
        quickSel(caip, button, w, true);
        return;
    }
    m_selCaip = caip;
    m_selButton = button;
    m_selController = w;
    auto* alert = new AlertView(langText("tishi"), QString::fromUtf8(SkinConstants::kDishQuestion), this,
                                langText("cancel"),
                                {QString::fromUtf8(SkinConstants::kDishMore), QString::fromUtf8(SkinConstants::kDishLess)},
                                w);
    alert->setTag(SkinConstants::kDishQuestionTag);
    alert->show();
}

void VirtualForm::quickSel(const CaipPtr& caip, VirtualButton* button, UIWelcomeViewController* w, bool add) {
    // Until ordering straight from a button exists, the dish opens in its
    // detail view, where it is ordered.
    (void)button;
    (void)w;
    (void)add;
    if (SwitchViewController* root = rootController()) root->welShowBigCaip(caip);
}

void VirtualForm::flashCaip(UIWelcomeViewController* w) {
    (void)w;
    ++m_flashes;
}

void VirtualForm::selectCplbOk(const QString& cplbId, const QString& text) {
    (void)text;
    SwitchViewController* root = rootController();
    UIWelcomeViewController* w = root ? root->welcomeViewController() : nullptr;
    if (!w) return;
    if (VirtualForm* shown = w->nowForm())
        if (shown->useCplbTree() && shown->useCplbTree()->cplb && shown->useCplbTree()->categoryId() == cplbId)
            return;
    const int count = static_cast<int>(w->forms().size());
    for (int i = 1; i <= count; ++i) {
        const auto form = w->forms().value(QStringLiteral("Form%1").arg(i));
        if (form && form->noState() && form->useCplbTree() && form->useCplbTree()->categoryId() == cplbId) {
            goForm(form.get(), true, w);
            return;
        }
    }
}

void VirtualForm::alertView(QWidget* alertView, int buttonIndex) {
    // The add-or-remove question of the dish buttons is answered here once
    // quick ordering from buttons exists; every other alert does nothing.
    (void)alertView;
    (void)buttonIndex;
}

UIWelcomeViewController* VirtualForm::welcomeController() const { return m_welcomeController; }
UIWelcomeViewController* VirtualForm::bufferController() const { return m_bufferController; }
UIWelcomeViewController* VirtualForm::selController() const { return m_selController; }
