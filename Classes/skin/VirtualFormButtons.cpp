// The functions of the skin's buttons.

#include "VirtualForm.h"
#include "VirtualFormShared.h"

#include "AlertView.h"
#include "MoviePlayer.h"
#include "NSCaipDBClass.h"
#include "NSDeskClass.h"
#include "NSDishClass.h"
#include "LanguageText.h"
#include "NSServer.h"
#include "SkinConstants.h"
#include "SkinDescription.h"
#include "SwitchViewController.h"
#include "TableOrder.h"
#include "UIWelcomeViewController.h"
#include "VirtualButton.h"

#include <QRectF>
#include <algorithm>

using virtualform::arguments;
using virtualform::rootController;

// Turns the function text of a released button into an action. onFunc looks for keywords inside
// the text, and the first branch that matches ends the call, so the order of the branches decides
// for a text holding several. Dish texts go on to runDish, which opens the dish's detail, orders a
// portion at once through quickSel, or asks whether to add or remove one. That answer comes later,
// so the dish, button and screen are kept in members until alertView reads them.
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
    // A text with both keywords belongs to the dish branch further down, hence the exclusion.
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
        // A higher form number turns the page up, a lower or equal one down: going from form 2 to
        // form 5 is up, from 5 to 2 down.
        goForm(target.get(),
               UIWelcomeViewController::formNumber(target->formName()) >
                   UIWelcomeViewController::formNumber(shown->formName()),
               w);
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
        // An edge out of range makes the button inert, not a full-screen movie.
        double edge[4];
        for (int i = 0; i < 4; ++i) {
            const auto v = SkinDescription::number(parts[i], SkinDescription::kMaxCoordinate);
            if (!v) return;
            edge[i] = *v;
        }
        // The text gives left, top, right and bottom edges, but the rectangle wants width and
        // height: 10,20,110,70 becomes 100 by 50 at (10, 20).
        w->play(QRectF(edge[0], edge[1], edge[2] - edge[0], edge[3] - edge[1]), parts[4]);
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
    // A missing mode counts as "true". The parts are not trimmed, so "7,false" opens the detail,
    // but "7, false" does not.
    const QString mode = parts.size() > 1 ? parts[1] : QStringLiteral("true");
    const auto db = NSServer::getCaipDB();
    const CaipPtr caip = db ? db->GetCaipFromID(id) : nullptr;
    if (!caip || caip->m_strName.isEmpty()) return;
    if (mode == QLatin1String("false")) {
        if (root) root->welShowBigCaip(caip);
        return;
    }
    if (!NSServer::nowOrder().asksFirst(id)) {
        quickSel(caip, button, w, true);
        return;
    }
    m_selCaip = caip;
    m_selButton = button;
    m_selController = w;
    // alertView takes answer 1 as one more and 2 as one less, so these two texts must keep their
    // order.
    auto* alert = new AlertView(langText("tishi"), QString::fromUtf8(SkinConstants::kDishQuestion), this,
                                langText("cancel"),
                                {QString::fromUtf8(SkinConstants::kDishMore), QString::fromUtf8(SkinConstants::kDishLess)},
                                w);
    // alertView ignores the answer of a dialog that does not carry this tag.
    alert->setTag(SkinConstants::kDishQuestionTag);
    alert->show();
}
