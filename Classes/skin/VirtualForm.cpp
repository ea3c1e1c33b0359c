// The form on the screen: drawing it and taking it down, its tile pages
// and the change to another form with a page turn.

#include "VirtualForm.h"
#include "VirtualFormShared.h"

#include "NSDeskClass.h"
#include "NSServer.h"
#include "PageTurn.h"
#include "ScreenHost.h"
#include "SkinConstants.h"
#include "SoldOutRefresh.h"
#include "SwitchViewController.h"
#include "TextUtil.h"
#include "UICplb2ViewController.h"
#include "UIWelcomeViewController.h"
#include "ViewProps.h"
#include "VirtualButton.h"
#include "VirtualCaipShow.h"

#include <QFile>
#include <QPixmap>
#include <optional>

namespace virtualform {

// Draws a skin form into a welcome screen, takes it down again and swaps it for another with a
// page turn. showForm sets up background, buttons and tiles, and showVirtualCaips refills the
// tiles when the page has moved. goForm binds a second screen, the buffer, to the outgoing form,
// makes the target current and starts the turn; animationFinish disposes of the buffer when the
// turn ends. Both screens are held as guarded pointers, since either may be deleted while an
// animation runs.
SwitchViewController* rootController() { return dynamic_cast<SwitchViewController*>(NSServer::getRootController()); }

void showMessage(const QString& text) {
    if (SwitchViewController* root = rootController()) root->showMessage(text);
    else
        NSServer::showToast(text);
}

// Empty parentheses give an empty text rather than none, so a caller's test for a missing value
// lets it through. For example "x(7,false)" gives "7,false", while "x)7(" gives none, as the
// closing sign is looked for after the opening one.
std::optional<QString> arguments(const QString& func) {
    const qsizetype open = func.indexOf(QLatin1Char('('));
    if (open < 0) return std::nullopt;
    const qsizetype close = func.indexOf(QLatin1Char(')'), open + 1);
    if (close < 0) return std::nullopt;
    return func.mid(open + 1, close - open - 1);
}

} // namespace virtualform

using virtualform::rootController;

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
        // Counts buttons without a picture too, so the number in a name is the button's place in
        // the list, from 1.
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
    // Decided after the loop, because a button further down may still ask for the picker.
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
        // On a last page with fewer dishes than tiles, the surplus tiles get an index outside the
        // list. They are cleaned so that they do not keep the dish of the page before.
        const int index = m_paging.dishIndex(i);
        if (index >= 0 && m_useCplbTree && index < m_useCplbTree->caips.size())
            m_tiles[i]->showCaip(m_useCplbTree->caips.at(index));
        else
            m_tiles[i]->clean();
    }
    return true;
}

// The screen passed in only says whose background is cleared; the buttons and tiles are told to go
// without it, and so are taken down even when it is null.
void VirtualForm::unShowForm(UIWelcomeViewController* w) {
    if (w) w->imageView()->setImage(QPixmap());
    for (const auto& b : m_buttons) {
        b->unShowButton();
        b->removeText();
    }
    if (m_noState)
        for (const auto& t : m_tiles) t->destroy();
}

// The state of the change, m_welcomeController and m_bufferController, is kept on the form this is
// called on, which need not be the outgoing one. That form's animationFinish therefore does the
// clean-up.
void VirtualForm::goForm(VirtualForm* target, bool up, UIWelcomeViewController* w) {
    if (!w) return;
    m_welcomeController = w;
    if (w->hasXml() && w->nowForm() && target) {
        // The target is swapped for its namesake before the comparison below, so asking for the
        // other orientation's copy of the form already shown also changes nothing. Without a
        // namesake the given target stays.
        const auto& twins = NSServer::getIsHengB() ? w->forms2() : w->forms();
        if (const auto twin = twins.value(target->formName())) target = twin.get();
    }
    // Changing to the form shown would let the end of the turn take it down.
    if (!target || target == w->nowForm()) return;

    VirtualForm* outgoing = w->nowForm();
    UIWelcomeViewController* buffer = nullptr;
    if (outgoing) {
        delete m_bufferController.data();
        // The buffer becomes a sibling of the welcome screen, so the welcome screen's geometry,
        // which is relative to that parent, fits it unchanged.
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
    SoldOutRefresh::request();
    NSServer::sendTV(QString::fromUtf8(SkinConstants::kNoticeGoForm), NSServer::getNowDesk()->m_strDeskID,
                     target->formName());
    // Without an outgoing form there is no buffer, and the target appears without a turn.
    if (buffer) runPageTurn(w, buffer, up);
}

void VirtualForm::runPageTurn(UIWelcomeViewController* w, UIWelcomeViewController* buffer, bool up) {
    // The turn is drawn over the view that holds both screens, from the
    // buffer's outgoing form to the welcome screen's new one.
    QWidget* host = w->parentWidget() ? w->parentWidget() : w;
    buffer->show();
    buffer->raise();
    // The callback holds a guarded pointer because goForm or the destructor may delete the buffer
    // first; a plain pointer would then dangle.
    QPointer<UIWelcomeViewController> guard(buffer);
    PageTurn::run(
        host, up ? PageTurn::CurlUp : PageTurn::CurlDown, QString::fromUtf8(SkinConstants::kShowFormAnimation),
        [guard] {
            if (guard) guard->hide();
        },
        this, [this](const QString& name, bool finished) { animationFinish(name, finished); });
}

// Ends both kinds of animation, told apart by name. An interrupted one is cleaned up like a
// finished one, so the flag is ignored, and touch is given back after a flight as well as after a
// turn.
void VirtualForm::animationFinish(const QString& name, bool finished) {
    (void)finished;
    if (m_welcomeController) m_welcomeController->setCanTouch(true);
    if (name != QLatin1String(SkinConstants::kShowFormAnimation)) {
        // A flight's name is its number, the tag of its thumbnail.
        bool isNumber = false;
        const int number = name.toInt(&isNumber);
        if (!isNumber) return;
        // The index moves on only when nothing was removed, since removeAt shifts the next entry
        // into the same place. Entries whose view is already gone are swept out in the same pass.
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
    // Cleared before the take-down, so that a second end of the same turn finds no buffer and
    // returns.
    m_bufferController = nullptr;
    if (!buffer) return;
    // A form that is back on the welcome screen meanwhile stays up there.
    VirtualForm* held = buffer->nowForm();
    if (held && (!m_welcomeController || held != m_welcomeController->nowForm())) held->unShowForm(buffer);
    buffer->hide();
    buffer->deleteLater();
}

void VirtualForm::selectCplbOk(const QString& cplbId, const QString& text) {
    (void)text;
    SwitchViewController* root = rootController();
    UIWelcomeViewController* w = root ? root->welcomeViewController() : nullptr;
    if (!w) return;
    if (VirtualForm* shown = w->nowForm())
        if (shown->useCplbTree() && shown->useCplbTree()->cplb && shown->useCplbTree()->categoryId() == cplbId)
            return;
    // The lowest-numbered tile form of the category, of the forms that exist.
    for (VirtualForm* form : w->formsInNumberOrder()) {
        // The first match ends the search, and goForm then picks the namesake for the current
        // orientation. With no match the screen stays as it is.
        if (form->noState() && form->useCplbTree() && form->useCplbTree()->categoryId() == cplbId) {
            goForm(form, true, w);
            return;
        }
    }
}

UIWelcomeViewController* VirtualForm::welcomeController() const { return m_welcomeController; }
UIWelcomeViewController* VirtualForm::bufferController() const { return m_bufferController; }

void VirtualForm::forgetBuffer(const UIWelcomeViewController* buffer) {
    if (m_bufferController == buffer) m_bufferController = nullptr;
}
UIWelcomeViewController* VirtualForm::selController() const { return m_selController; }
