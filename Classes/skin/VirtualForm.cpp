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
#include "PlatformFont.h"
#include "ResourceImage.h"
#include "ScreenHost.h"
#include "NSStaticUnit.h"
#include "ViewProps.h"
#include "SkinConstants.h"
#include "SwitchViewController.h"
#include "TextUtil.h"
#include "UICplb2ViewController.h"
#include "UISelectBomViewController.h"
#include "UIWelcomeViewController.h"
#include "VirtualButton.h"
#include "VirtualCaipShow.h"

#include <QFile>
#include <QLabel>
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
    // The picker shows this form's category without telling anyone.
    if (hasCateGrid && root && root->cplb2ViewController() && m_useCplbTree && m_useCplbTree->cplb)
        root->cplb2ViewController()->scrollToSelect(m_useCplbTree->cplb->m_strUid);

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
    if (name != QLatin1String(SkinConstants::kShowFormAnimation)) {
        // A flight's name is its number, the tag of its thumbnail.
        bool isNumber = false;
        const int number = name.toInt(&isNumber);
        if (!isNumber) return;
        for (qsizetype i = 0; i < m_bufferImageVS.size();) {
            QWidget* view = m_bufferImageVS[i];
            if (!view || ViewProps::tag(view) == number) {
                m_bufferImageVS.removeAt(i);
                if (view) {
                    view->hide();
                    view->deleteLater();
                }
                continue;
            }
            ++i;
        }
        return;
    }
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

namespace {

// The toast that a touch also takes away; a host without one shows the
// plain toast.
void showMessage(const QString& text) {
    if (SwitchViewController* root = rootController()) root->showMessage(text);
    else if (ScreenHost* host = NSServer::getRootController()) host->showAyncStyle(text);
}

bool isComponent(const NSDishClass& line) { return line.m_bisExp && !line.m_bisSet; }

bool isUnsentOf(const NSDishClass& line, const QString& id) {
    return line.m_strCaipID() == id && line.m_iState == NSDishClass::kStateNew;
}

// A set whose components are chosen on the set-meal panel: a fixed set, or
// one with a group to choose from.
bool needsSetChoices(const NSCaipClass& caip, const NSDishClass& line) {
    if (!line.m_bisSet || line.m_bAddOn) return false;
    if (caip.m_bFixedSet) return true;
    const auto db = NSServer::getCaipDB();
    if (!db || !db->m_Bom) return false;
    const NSATreeClass& bom = *db->m_Bom;
    for (int i = 0; i < bom.m_length && i < bom.m_str1.size() && i < bom.m_str2.size(); ++i)
        if (bom.m_str1[i] == caip.m_strID && bom.m_str2[i].contains(QLatin1Char(';'))) return true;
    return false;
}

// Quantity, unit, cooking method or a typed name and price: the
// quick-order dialog asks them.
bool needsOptions(const NSCaipClass& caip, const NSDishClass& line) {
    return line.m_iMustzuof != 0 || line.m_strUnits == QString::fromUtf8(SkinConstants::kPerGuestUnit) ||
           line.m_muNameArray.size() >= 2 || caip.m_bCustom;
}

// A badge: the badge picture with a white text over it.
QWidget* makeBadge(QWidget* parent, const QPointF& at, const QString& text) {
    auto* badge = new ImageView(ResourceImage::load(QString::fromUtf8(SkinConstants::kBadgeImage)), parent);
    badge->setObjectName(QString::fromUtf8(SkinConstants::kBadgeName));
    badge->setGeometry(QRect(at.toPoint(), QSize(SkinConstants::kBadgeWidth, SkinConstants::kBadgeHeight)));
    auto* label = new QLabel(text, badge);
    label->setObjectName(QString::fromUtf8(SkinConstants::kBadgeLabelName));
    label->setGeometry(badge->rect());
    label->setAlignment(Qt::AlignCenter);
    label->setTextFormat(Qt::PlainText);
    label->setFont(PlatformFont::boldSystem(12));
    label->setStyleSheet(QStringLiteral("QLabel { color: white; background: transparent; }"));
    badge->show();
    badge->raise();
    return badge;
}

} // namespace

VirtualButton* VirtualForm::checkListButton() const {
    for (const auto& b : m_buttons)
        if (b->func().contains(QLatin1String(SkinConstants::kFuncCheckList))) return b.get();
    return nullptr;
}

QList<QWidget*> VirtualForm::bufferImageVS() const {
    QList<QWidget*> out;
    for (const auto& v : m_bufferImageVS)
        if (v) out << v.data();
    return out;
}

void VirtualForm::fly(const NSCaipClass& caip, VirtualButton* button, UIWelcomeViewController* w, bool add) {
    VirtualButton* list = checkListButton();
    if (!list || !button || !w) return;
    const QPixmap picture = VirtualCaipShow::thumbnail(caip);
    if (picture.isNull()) return;
    const QSizeF size(picture.size());
    const QRectF atButton = NSStaticUnit::getCaipICGRect(size, button->location());
    const QRectF atListFull = NSStaticUnit::getCaipICGRect(size, list->location());
    const QRectF atList(atListFull.topLeft(), atListFull.size() / 2);
    const QRectF from = add ? atButton : atList;
    const QRectF to = add ? atList : atButton;

    const int number = ++m_bufferImageInt;
    auto* view = new ImageView(picture, w);
    view->setObjectName(QString::fromUtf8(SkinConstants::kFlightName) + QString::number(number));
    ViewProps::setTag(view, number);
    view->setGeometry(from.toRect());
    view->show();
    view->raise();
    m_bufferImageVS << view;
    Animator::animate(TextUtil::formatArgs(QString::fromUtf8(SkinConstants::kFlightNameFormat), number),
                      SkinConstants::kFlightMs, {Animator::frame(view, to.toRect()), Animator::alpha(view, 0.0)},
                      this, [this](const QString& name, bool finished) { animationFinish(name, finished); });
}

void VirtualForm::quickSel(const CaipPtr& caip, VirtualButton* button, UIWelcomeViewController* w, bool add) {
    if (!caip) return;
    if (add) quickAdd(caip, button, w);
    else quickRemove(caip, button, w);
}

void VirtualForm::quickAdd(const CaipPtr& caip, VirtualButton* button, UIWelcomeViewController* w) {
    // It flies even for a dish that is then refused.
    fly(*caip, button, w, true);
    const DeskPtr desk = NSServer::getNowDesk();
    if (caip->m_strName.isEmpty()) {
        NSServer::saveSelectDish();
        flashCaip(w);
        return;
    }

    // A line of this dish taken off before comes back as it was, with its
    // tastes and options, and with only its own members, which follow it in
    // the deleted list (a group leaves together, head first).
    const auto rubbish = NSServer::getRubbishs();
    for (qsizetype i = 0; i < rubbish->size(); ++i) {
        const DishPtr entry = rubbish->at(i);
        if (entry->m_strCaipID() != caip->m_strID || isComponent(*entry)) continue;
        rubbish->removeAt(i);
        const int link = static_cast<int>(desk->m_DishList.size());
        entry->m_parentpos = link;
        desk->m_DishList.append(entry);
        if (entry->m_bisSet && entry->m_bisExp) {
            while (i < rubbish->size() && isComponent(*rubbish->at(i))) {
                const DishPtr member = rubbish->takeAt(i);
                member->m_parentpos = link;
                desk->m_DishList.append(member);
            }
        }
        NSServer::saveSelectDish();
        showMessage(TextUtil::formatArgs(QString::fromUtf8(SkinConstants::kRestoredFromDeletedToast), entry->m_strCaipName));
        flashCaip(w);
        return;
    }

    auto line = std::make_shared<NSDishClass>();
    line->CopyCaip(caip);
    line->m_fQuantity = 1.0f;
    line->m_iState = NSDishClass::kStateNew;
    SwitchViewController* root = rootController();

    if (needsSetChoices(*caip, *line)) {
        // The panel appends the set and its components itself.
        if (!root) return;
        auto* panel = new UISelectBomViewController(root);
        root->setSelectBomViewController(panel);
        panel->setM_dish(line);
        panel->setRootController(root);
        panel->setGeometry(root->rect());
        ViewProps::setAlpha(panel, 0.0);
        panel->show();
        panel->raise();
        Animator::animate(QString(), SkinConstants::kSelectBomFadeMs, {Animator::alpha(panel, 1.0)});
        return;
    }
    if (line->m_bisSet) {
        if (root) root->welShowBigCaip(caip);
        return;
    }
    if (const auto db = NSServer::getCaipDB(); db && db->IsCaipSellOut(line->m_strCaipID())) {
        // Tag 0: its answer does nothing.
        auto* alert = new AlertView(QString::fromUtf8(SkinConstants::kSoldOutTitle),
                                    QString::fromUtf8(SkinConstants::kSoldOutMessage), this,
                                    QString::fromUtf8(SkinConstants::kSoldOutButton), {}, w);
        alert->setTag(0);
        alert->show();
        return;
    }
    line->m_struid = QStringLiteral("-1");
    line->m_fQuantity2 = 0.0f;
    if (needsOptions(*caip, *line)) {
        // The dialog appends the line when the guest confirms.
        if (root) root->showQuickCaip(caip, line);
        return;
    }
    // One more portion on the first unsent line of the dish; a set's
    // component is part of its set's price and never takes it, nor does a
    // line that waits for a confirmation (it goes again as it went).
    for (const DishPtr& existing : desk->m_DishList) {
        if (!isUnsentOf(*existing, caip->m_strID) || isComponent(*existing) || !existing->isEditable()) continue;
        existing->m_fQuantity += 1.0f;
        flashCaip(w);
        NSServer::saveSelectDish();
        return;
    }
    desk->m_DishList.append(line);
    NSServer::saveSelectDish();
    flashCaip(w);
}

void VirtualForm::quickRemove(const CaipPtr& caip, VirtualButton* button, UIWelcomeViewController* w) {
    const DeskPtr desk = NSServer::getNowDesk();
    DishPtr line;
    bool unconfirmed = false;
    for (const DishPtr& existing : desk->m_DishList)
        if (isUnsentOf(*existing, caip->m_strID)) {
            if (!isComponent(*existing) && !existing->isEditable()) {
                unconfirmed = true;
                continue;
            }
            line = existing;
            break;
        }
    if (!line && unconfirmed) {
        showMessage(TextUtil::formatArgs(langText("unconfirmed"), caip->m_strName));
        return;
    }
    if (!line) {
        flashCaip(w);
        return;
    }
    if (isComponent(*line)) {
        showMessage(QString::fromUtf8(SkinConstants::kComponentToast));
        return;
    }
    fly(*caip, button, w, false);
    if (line->m_fQuantity > 1.0f) {
        line->m_fQuantity -= 1.0f;
    } else {
        // The line leaves with its group, in list order, for the end of the
        // deleted list; the rest is renumbered.
        NSServer::getRubbishs()->append(desk->RemoveDish(line));
    }
    NSServer::saveSelectDish();
    flashCaip(w);
}

void VirtualForm::flashCaip(UIWelcomeViewController* w) {
    ++m_flashes;
    const DeskPtr desk = NSServer::getNowDesk();
    desk->GetAllDishPrice(); // recounts m_iCaipCount
    SwitchViewController* root = rootController();
    // A welcome screen outside the root's view keeps its badges itself.
    QWidget* badgeParent = root && w && root->isAncestorOf(w) ? static_cast<QWidget*>(root) : static_cast<QWidget*>(w);
    if (!w && root) badgeParent = root;
    const auto db = NSServer::getCaipDB();
    auto showBadge = [&](VirtualButton& b, const QString& text) {
        if (!badgeParent) return;
        QPointF at = b.location().topLeft();
        if (w && badgeParent != w) at = QPointF(w->mapTo(badgeParent, at.toPoint()));
        b.setQuickCaipView(makeBadge(badgeParent, at, text));
    };

    for (const auto& b : m_buttons) {
        delete b->quickCaipView();
        b->setQuickCaipView(nullptr);
        const QString func = b->func();
        if (func.contains(QLatin1String(SkinConstants::kFuncCheckList))) {
            if (!desk->m_DishList.isEmpty())
                showBadge(*b, TextUtil::formatArgs(QString::fromUtf8(SkinConstants::kCountFormat), desk->m_iCaipCount));
            continue;
        }
        if (!func.contains(QLatin1String(SkinConstants::kFuncRunDish))) continue;
        // A text without both parentheses names no dish and shows no marks.
        const auto args = arguments(func);
        if (!args) continue;
        const QString id = args->split(QLatin1Char(',')).first();

        bool soldOut = false;
        if (db && db->m_SellOut) {
            const NSATreeClass& list = *db->m_SellOut;
            for (int i = 0; i < list.m_length && i < list.m_code.size() && i < list.m_state.size(); ++i)
                if (list.m_code[i] == id && list.m_state[i] == QLatin1String(SkinConstants::kSoldOutState)) soldOut = true;
        }
        if (soldOut) {
            b->setText(QString::fromUtf8(SkinConstants::kSoldOutMark), Qt::white, Qt::red,
                       QSizeF(SkinConstants::kSoldOutMarkWidth, SkinConstants::kSoldOutMarkHeight),
                       PlatformFont::boldSystem(SkinConstants::kSoldOutMarkFontSize), w);
        } else {
            // The skin's own caption again, or none.
            b->removeText();
            b->setText(QString(), QColor(), std::nullopt, w);
        }

        float quantity = 0.0f;
        bool any = false;
        for (const DishPtr& line : desk->m_DishList)
            if (isUnsentOf(*line, id)) {
                quantity += line->m_fQuantity;
                any = true;
            }
        if (any) showBadge(*b, TextUtil::formatArgs(QString::fromUtf8(SkinConstants::kQuantityFormat), quantity));
    }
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
    // Only the add-or-remove question of the dish buttons has an answer.
    auto* alert = dynamic_cast<AlertView*>(alertView);
    if (!alert || alert->tag() != SkinConstants::kDishQuestionTag) return;
    if (buttonIndex != 1 && buttonIndex != 2) return;
    // The button and the screen may have gone with a form change meanwhile.
    UIWelcomeViewController* w = m_selController;
    VirtualButton* button = nullptr;
    for (const auto& b : m_buttons)
        if (b.get() == m_selButton) button = b.get();
    quickSel(m_selCaip, button, w, buttonIndex == 1);
}

UIWelcomeViewController* VirtualForm::welcomeController() const { return m_welcomeController; }
UIWelcomeViewController* VirtualForm::bufferController() const { return m_bufferController; }
UIWelcomeViewController* VirtualForm::selController() const { return m_selController; }
