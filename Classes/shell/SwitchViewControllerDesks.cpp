// The table workflow of the root: choosing, opening and changing tables,
// offline tables and the move of their lines, the preset table at start and
// the reservation returns.

#include "SwitchViewController.h"

#include "AlertView.h"
#include "AnimationNames.h"
#include "Animator.h"
#include "DeskStates.h"
#include "DialogTags.h"
#include "LoginKinds.h"
#include "NSATreeClass.h"
#include "NSDeskClass.h"
#include "NSDishClass.h"
#include "LanguageText.h"
#include "NSServer.h"
#include "NSTcpNet.h"
#include "NSUserClass.h"
#include "NSYuDingClass.h"
#include "OfflineMove.h"
#include "PartyLines.h"
#include "ScreenHost.h"
#include "ScreenSize.h"
#include "TableChange.h"
#include "TableOpening.h"
#include "TableOrder.h"
#include "TextUtil.h"
#include "UIDishLViewController.h"
#include "UILoginViewController.h"
#include "UINumViewController.h"
#include "UISelectCaipViewController.h"
#include "UISelectViewController.h"
#include "UIWelcomeViewController.h"
#include "UIYuDingChooseViewController.h"
#include "UIYuDingViewController.h"
#include "ViewProps.h"

#include <QTimer>

namespace {

// Third value of the marker passed to outDeskAddToDesk: no value asks the waiter, an empty text
// only refreshes, and this one moves the lines without asking again.
const QString kNoAlert = QStringLiteral("NOALERT");
constexpr const char* kChooseTableFirst = "请先选择桌台，然后进行操作";

// Tag 0 is for plain notices: the alert stays untagged, since its answer starts nothing. Questions
// carry an AlertTag, by which alertView() finds what to do with the button pressed.
void raiseAlert(const QString& title, const QString& message, AlertViewDelegate* delegate, const QString& cancel,
                const QStringList& others, int tag, QWidget* host) {
    auto* alert = new AlertView(title, message, delegate, cancel, others, host);
    if (tag) alert->setTag(tag);
    alert->show();
}

} // namespace

// ---- the root's selection dialog ----------------------------------------------------

void SwitchViewController::openSelectDlg(std::shared_ptr<NSATreeClass> tree, int tag, const QString& title) {
    // A dialog still held is dropped at once, without its fade. The pointer is cleared first and
    // the deletion deferred, because the old dialog's own handler may be what led here.
    if (m_select) {
        UISelectViewController* old = m_select.data();
        m_select.clear();
        old->hide();
        old->deleteLater();
    }
    auto* dlg = new UISelectViewController(this);
    dlg->setUpViewController(this);
    dlg->setM_tree(std::move(tree));
    dlg->setM_tag(tag);
    dlg->loadView();
    dlg->m_title()->setText(title);
    m_select = dlg;
    putOnTop(dlg);
    // Transparent before the animation starts, so the dialog fades in from 0 rather than appearing
    // at full strength.
    ViewProps::setAlpha(dlg, 0.0);
    Animator::animate(QString(), 300, {Animator::alpha(dlg, 1.0)});
}

// Only the user's cancel comes this way. Code that closes the dialog after an answer calls
// closeSelectDlg() directly, because a send waiting for the table must outlive that closing.
void SwitchViewController::SelectDlgCancel() {
    forgetSendAwaitingDesk();
    closeSelectDlg();
}

// The fade disables the dialog at once but m_select stays set until the animation ends.
// SelectDlgOk() therefore tests isEnabled() as well as the pointer, so a second tap during the 300
// ms is not taken as another answer.
void SwitchViewController::closeSelectDlg() { fadeOutAndRelease(m_select, AnimationName::kSelectBack); }

void SwitchViewController::chooseDesk(bool withOffline, const QString& title) {
    forgetSendAwaitingDesk();
    // The table states are fetched before getDesks() is read, so the dialog is built on the map as
    // it stands after the download.
    NSServer().DownloadDeskState(withOffline);
    openSelectDlg(NSServer::getDesks(), SelectTag::kOpenDesk, title.isNull() ? langText("deskdlg1") : title);
}

void SwitchViewController::chooseDeskForSend(int lines) {
    // This must come before the send is recorded, because chooseDesk() forgets any waiting send.
    chooseDesk(false, langText("deskdlg2"));
    if (!m_list) return;
    const DeskPtr desk = NSServer::getNowDesk();
    // A row number of 0 or more means a one-row send, and its line is kept as a pointer; a
    // negative number keeps no line. A row outside the list gives a null line, which
    // refreshAfterDeskChange() later refuses to send.
    m_sendAwaitingDesk =
        SendAwaitingDesk{m_list, lines, lines >= 0 ? desk->m_DishList.value(lines) : DishPtr()};
}

bool SwitchViewController::isSendAwaitingDesk() const {
    // The list that asked must still exist, still be the one held and be on screen. The QPointer
    // turns null when that list is deleted, so a new list never inherits the old one's send.
    return m_sendAwaitingDesk && m_sendAwaitingDesk->list && m_sendAwaitingDesk->list == m_list && isShown(m_list);
}

void SwitchViewController::trunDesk() {
    forgetSendAwaitingDesk();
    // No table chosen: there is no party to move.
    if (NSServer::getNowDesk()->m_strDeskID.isEmpty()) {
        raiseAlert(langText("tishi"), QString::fromUtf8(kChooseTableFirst), this, langText("onok"), {}, 0, this);
        return;
    }
    NSServer().DownloadDeskState(false);
    openSelectDlg(NSServer::getDesks(), SelectTag::kChangeDesk, langText("switch3"));
}

// Builds its own small tree instead of using the table map: entry 1 starts a new offline table and
// the offered offline tables follow from entry 2. SelectDlgOk() relies on this layout when it
// subtracts 2, so an entry added before them must change that number too.
void SwitchViewController::chooseOutDesk() {
    forgetSendAwaitingDesk();
    auto tree = std::make_shared<NSATreeClass>();
    int entry = tree->AddChild(0, QString(""), langText("outdesk1"), DeskState::kNewOffline);
    tree->m_str2[entry] = langText("outdesk2");
    const QList<DeskPtr> outDesks = NSServer::offeredOutDesks();
    for (int i = 0; i < outDesks.size(); ++i) {
        const DeskPtr& desk = outDesks.at(i);
        entry = tree->AddChild(
            0, desk->m_strKongjID,
            TextUtil::formatArgs(langText("outdesk3"), desk->m_iClientNum, int(desk->m_DishList.size())),
            DeskState::kOffline);
        tree->m_str2[entry] = TextUtil::formatArgs(langText("outdesk4"), desk->GetAllDishPrice().toDouble());
        tree->m_uint[entry] = i;
    }
    openSelectDlg(tree, SelectTag::kOutDesk, langText("dishl53"));
}

DeskPtr SwitchViewController::deskFromEntry(int p) const { return TableOpening::fromMap(*NSServer::getDesks(), p); }

void SwitchViewController::reloadList() {
    if (isShown(m_list)) m_list->reloadData();
}

void SwitchViewController::SelectDlgOk() {
    // A closing dialog has answered already.
    if (!m_select || !m_select->isEnabled()) return;
    int p = m_select->m_pos();
    const QString typed = m_select->m_writeText();
    // The buffer holds the table being left, so that its lines can be moved or the table restored
    // on cancel. The table change reuses it for the opposite purpose: there it is overwritten with
    // the target and waits for the alert's answer.
    m_chooseDeskBuffer = NSServer::getNowDesk();
    switch (m_select->m_tag()) {
    case SelectTag::kOpenDesk: {
        const auto map = NSServer::getDesks();
        // Nothing was picked but something was typed: the text is compared with the table codes,
        // and the last match wins. Without a match the text is written into entry 0 as code and
        // name, and that entry is chosen.
        if (p < 1 && !typed.isEmpty()) {
            p = -1;
            for (int i = 0; i < map->m_length && i < map->m_code.size(); ++i)
                if (map->m_code[i] == typed) p = i;
            if (p < 0) {
                map->m_code[0] = typed;
                map->m_name[0] = typed;
                p = 0;
            }
        }
        // An answer outside the map is ignored and the dialog stays open for another choice.
        if (p < 0 || p >= map->m_length) return;
        selectOpenDesk(p, false);
        break;
    }
    case SelectTag::kChangeDesk: {
        if (p < 0 || p >= NSServer::getDesks()->m_length) return;
        closeSelectDlg();
        // The target is only remembered here; TableChange::run() is reached from alertView() once
        // the waiter confirms.
        m_chooseDeskBuffer = deskFromEntry(p);
        raiseAlert(langText("isok"),
                   TextUtil::formatArgs(langText("switch5"),
                                        NSServer::getNowDesk()->m_strDeskName, m_chooseDeskBuffer->m_strDeskName),
                   this, langText("cancel"), {langText("onok")}, AlertTag::kChangeDesk, this);
        break;
    }
    case SelectTag::kOutDesk: {
        const auto tree = m_select->m_tree();
        if (p >= 1 && p < tree->m_length && tree->m_state.value(p) == DeskState::kNewOffline) {
            NSServer::startOutDesk();
            closeSelectDlg();
            reloadList();
        } else if (p >= 1 && p < tree->m_length && tree->m_state.value(p) == DeskState::kOffline) {
            // Entry p stands for offered table p - 2: with entry 4 picked, value(2) is the third
            // table. The list is fetched anew, so its order must match the one shown. An index
            // past its end gives null and the current table stays.
            if (const DeskPtr desk = NSServer::offeredOutDesks().value(p - 2)) NSServer::setNowDesk(desk);
            closeSelectDlg();
            reloadList();
        } else {
            outDeskAddToDesk(std::nullopt);
        }
        break;
    }
    default:
        break;
    }
}

// Entry p of the table map chosen to work on: made current, read or opened
// as its state asks. Chosen at the preset-table step (fromSetDesk), it skips
// the buffer, the list reload and the move offer.
void SwitchViewController::selectOpenDesk(int p, bool fromSetDesk) {
    const auto map = NSServer::getDesks();
    // An offline table current again: a send waiting for a server table is over.
    if (map->m_state.value(p) == DeskState::kNewOffline) {
        forgetSendAwaitingDesk();
        NSServer::startOutDesk();
        if (!fromSetDesk) closeSelectDlg(), reloadList();
        return;
    }
    if (map->m_state.value(p) == DeskState::kOffline) {
        forgetSendAwaitingDesk();
        // The k-th offline entry (the list dialog marks over m_uint).
        int k = 0;
        // Counts the offline entries before p, which gives the index into offeredOutDesks(). With
        // offline entries at 3, 5 and 7 and p = 7, k is 2, the third table. The map must therefore
        // list offline tables in the same order as offeredOutDesks().
        for (int e = 0; e < p; ++e) k += map->m_state.value(e) == DeskState::kOffline;
        if (const DeskPtr desk = NSServer::offeredOutDesks().value(k)) NSServer::setNowDesk(desk);
        if (!fromSetDesk) closeSelectDlg(), reloadList();
        return;
    }
    // Read before choose(), which can replace the current table; afterwards the table being left
    // could no longer be found for the buffer.
    const DeskPtr before = NSServer::getNowDesk();
    // The preset table at start guesses no repeats.
    const DeskPtr desk = TableOpening::choose(*map, p, isSendAwaitingDesk(), !fromSetDesk);
    // No table came back: the buffer is not set here and the dialog stays open, so the waiter can
    // pick again.
    if (!desk) return;
    if (!fromSetDesk) m_chooseDeskBuffer = before;
    closeSelectDlg();

    const QString state = desk->m_strDeskState;
    // Tried before the free-table branch below, because a true answer means the choice is settled
    // and no keypad may open.
    if (state == DeskState::kFree && fromSetDesk && followParty(*desk)) return;
    if (state == DeskState::kFree) {
        // A free table needs a guest count. Without the list on screen the root's keypad asks for
        // it, starting from 0; with the list shown the count starts at 1 and the list's own title
        // panel takes over.
        if (fromSetDesk || !isShown(m_list)) {
            desk->m_iClientNum = 0;
            openNumDlg(!fromSetDesk);
        } else {
            desk->m_iClientNum = 1;
            m_list->changeDeskTitle(true);
        }
    } else if (fromSetDesk) {
        refreshAfterDeskChange();
    } else if (state == DeskState::kReserved || state == DeskState::kReservedWithDishes) {
        // The reservation view ends the choice; no send resumes from it.
        forgetSendAwaitingDesk();
        auto* view = new UIYuDingViewController(this);
        view->setM_selectDesk(desk);
        view->setM_yuDing(TableOpening::reservationOf(*desk));
        view->setRootController(this);
        view->setGeometry(fullArea());
        m_yuding = view;
        putOnTop(view);
        ViewProps::setAlpha(view, 0.0);
        Animator::animate(QString(), 300, {Animator::alpha(view, 1.0)});
    } else {
        // For the remaining states there is nothing to open, so the only question left is whether
        // the lines of the offline table just left should come along.
        outDeskAddToDesk(std::nullopt);
    }
}

// The preset table found free at the start, its party gone on to another
// table with the lines ordered for it (the waiter was told where): the party's
// table is chosen, and the table left behind offers no opening by surprise.
bool SwitchViewController::followParty(const NSDeskClass& left) {
    // No recorded move, or one that leads back to the same table, means there is no party to
    // follow, and the caller goes on to open the free table.
    const QString went = PartyLines::movedFrom(left.m_strDeskID);
    if (went.isEmpty() || went == left.m_strDeskID) return false;
    const auto map = NSServer::getDesks();
    for (int q = 0; q < map->m_length && q < map->m_code.size(); ++q) {
        // Entries with children are groupings in the tree, so only a leaf with the party's table
        // code counts as the table.
        if (map->m_code[q] != went || map->GetChildNumber(q) != 0) continue;
        TableOpening::choose(*map, q, false, false);
        break;
    }
    // Chosen, or, when the party's table could not be read, left at the free
    // table without its opening: the waiter chooses.
    refreshAfterDeskChange();
    return true;
}

// ---- the root's keypad ----------------------------------------------------------------

void SwitchViewController::openNumDlg(bool centred) {
    if (m_num) {
        UINumViewController* old = m_num.data();
        m_num.clear();
        old->deleteLater();
    }
    auto* num = new UINumViewController(this);
    num->setUpViewController(this);
    num->setM_tag(NumTag::kOpenGuests);
    num->setLimits(NumberLimits::Kind::Count);
    // The title names the current table, which is also the one NumDlgOk() opens. The chosen table
    // must therefore be current before the keypad is created.
    num->setS_title(TextUtil::formatArgs(langText("switch1"), NSServer::getNowDesk()->m_strDeskName));
    m_num = num;
    num->loadView();
    if (centred)
        num->setGeometry((s_width - UINumViewController::kWidth) / 2, (s_height - UINumViewController::kHeight) / 2 - 30,
                         UINumViewController::kWidth, UINumViewController::kHeight);
    putOnTop(num);
    ViewProps::setAlpha(num, 0.0);
    Animator::animate(QString(), 300, {Animator::alpha(num, 1.0)});
}

void SwitchViewController::NumDlgOk() {
    // A closing keypad has answered already.
    if (!m_num || !m_num->isEnabled()) return;
    if (m_num->m_tag() == NumTag::kOpenGuests) {
        const QString text = m_num->m_strNum();
        const int guests = TextUtil::intValue(text);
        // An empty entry or 0 guests is refused with a notice, and the keypad stays open for a
        // correction.
        if (text.isEmpty() || guests == 0) {
            raiseAlert(langText("tishi"), langText("switch7"), this, langText("onok"), {}, 0, this);
            return;
        }
        // A failed opening also leaves the keypad up, so no lines are offered to a table that did
        // not open.
        if (!TableOpening::open(*NSServer::getNowDesk(), guests)) return;
        outDeskAddToDesk(std::nullopt);
    }
    fadeOutAndRelease(m_num, AnimationName::kNumBack);
}

void SwitchViewController::NumDlgCancel() {
    forgetSendAwaitingDesk();
    // The previous table comes back as it is: its saved lines are in it
    // already.
    if (m_chooseDeskBuffer) NSServer::restoreNowDesk(m_chooseDeskBuffer);
    fadeOutAndRelease(m_num, AnimationName::kNumBack);
}

// ---- offline lines onto a server table ------------------------------------------------

void SwitchViewController::outDeskAddToDesk(const std::optional<QString>& marker) {
    // Usually runs twice. The first call, without a marker, raises the question and returns; the
    // alert's answer calls again with kNoAlert to move the lines or with an empty text to leave
    // them. Both answers end in refreshAfterDeskChange(), where a waiting send resumes.
    std::optional<QString> t = marker;
    const DeskPtr now = NSServer::getNowDesk();
    // Lines can move only from an offline table, known by its empty ID, that has lines, to a
    // current table with an ID. Otherwise the marker is overridden with an empty text, so even
    // kNoAlert just refreshes.
    const bool possible = m_chooseDeskBuffer && !now->m_strDeskID.isEmpty() && m_chooseDeskBuffer->m_strDeskID.isEmpty() &&
                          !m_chooseDeskBuffer->m_DishList.isEmpty();
    if (!possible) t = QString("");
    if (!t) {
        raiseAlert(langText("isok"), TextUtil::formatArgs(langText("switch6"), now->m_strDeskName), this,
                   langText("no"), {langText("yes")}, AlertTag::kMoveOutDesk, this);
        return;
    }
    if (*t == kNoAlert && m_chooseDeskBuffer) {
        if (!OfflineMove::run(m_chooseDeskBuffer, now))
            raiseAlert(langText("tishi"), TextUtil::formatArgs(langText("outmovefailed"), now->m_strDeskName), this,
                       langText("onok"), {}, 0, this);
        // Dropped after the move, so the same offline lines cannot be moved a second time.
        m_chooseDeskBuffer.reset();
    }
    refreshAfterDeskChange();
}

void SwitchViewController::refreshAfterDeskChange() {
    if (isShown(m_selectCaip)) m_selectCaip->flashCaip();
    if (!isShown(m_list)) return;
    // Only the send that asked for the table resumes, once.
    bool resume = isSendAwaitingDesk();
    int lines = resume ? m_sendAwaitingDesk->lines : -1;
    // A one-row send goes on with its line where it stands now; a line left
    // on the offline table sends nothing.
    if (resume && lines >= 0) {
        // The row may have changed with the move. If the line was row 2 offline and the chosen
        // table already held 5 lines, it may now stand at row 7, and 7 is sent. A line not found
        // gives -1, and the list is only reloaded.
        lines = int(NSServer::getNowDesk()->m_DishList.indexOf(m_sendAwaitingDesk->line));
        resume = m_sendAwaitingDesk->line && lines >= 0;
    }
    // Forgotten before onSendCaip() runs, so the send cannot resume twice and a new wait recorded
    // during that call is not wiped out.
    forgetSendAwaitingDesk();
    if (resume)
        m_list->onSendCaip(LoginKind::kLoggedIn, lines);
    else
        m_list->reloadData();
}

// ---- table change ---------------------------------------------------------------------------

void SwitchViewController::changeDeskConfirmed() {
    const DeskPtr target = m_chooseDeskBuffer;
    if (!target) return;
    const TableChange::Outcome outcome = TableChange::run(*target);
    if (isShown(m_list)) {
        // The server's values, whatever became of the change.
        m_list->updateMenu();
        m_list->reloadData();
    }
    // The notice follows a second later and only for a completed change. With the root as the
    // timer's context, it is dropped if the root is destroyed first.
    if (outcome == TableChange::Outcome::Done) QTimer::singleShot(1000, this, [this] { show1(); });
}

void SwitchViewController::show1() {
    raiseAlert(langText("tishi"), langText("switch8"), this, langText("onok"), {}, 0, this);
}

// ---- preset table -------------------------------------------------------------------------------

void SwitchViewController::chooseSetDesk(const QString& marker) {
    if (!NSServer::isWifiConnection()) return;
    const QString name = NSServer::getSetDeskName();
    if (name.isEmpty()) return;
    const auto map = NSServer::getDesks();
    if (!map) return;
    int p = -1;
    // The preset table is stored by name, so names are compared here, not codes, and the first
    // match is taken. No connection, no preset name, no map or no match ends the step silently.
    for (int i = 0; i < map->m_length && i < map->m_name.size(); ++i)
        if (map->m_name[i] == name) {
            p = i;
            break;
        }
    if (p < 0) return;
    forgetSendAwaitingDesk();
    // Any marker but kLoggedIn asks for the login first, on behalf of the welcome screen, and
    // opens nothing. The table is opened only by a call that carries kLoggedIn, which looks the
    // name up afresh.
    if (marker != LoginKind::kLoggedIn) {
        login(m_welcome.data(), LoginKind::kSetDesk);
        // The login may go through without a panel, so the preset user's login runs only when one
        // is held.
        if (m_login) {
            m_login->loadView();
            m_login->loginBySetUser();
        }
        return;
    }
    selectOpenDesk(p, true);
}

// ---- reservations --------------------------------------------------------------------------------

bool SwitchViewController::yudingOpen(const NSYuDingClass& yuding) {
    QStringList soldOut;
    const bool opened = TableOpening::openReserved(yuding, &soldOut);
    // Reloaded whether or not the table opened, so the list shows the current table either way.
    reloadList();
    // What is sold out since the booking stayed out, as on an import.
    if (opened && !soldOut.isEmpty())
        if (ScreenHost* host = NSServer::getRootController())
            host->showAlert(langText("tishi"),
                            TextUtil::formatArgs(langText("soldout2"), soldOut.join(langText("namesep"))),
                            langText("onok"));
    return opened;
}


void SwitchViewController::yudingBackOK() {
    forgetSendAwaitingDesk();
    // Refused or unanswered (the exchange said why): the view stays, for the
    // waiter to try again or go back.
    if (m_yuding && m_yuding->m_yuDing() && !yudingOpen(*m_yuding->m_yuDing())) return;
    fadeOutAndRelease(m_yuding, AnimationName::kYudingBack);
}

void SwitchViewController::yudingBackOK2() {
    forgetSendAwaitingDesk();
    reloadList();
    fadeOutAndRelease(m_yuding, AnimationName::kYudingBack2);
    // Removed at once, while the reservation view is still fading out.
    release(m_yuDingChoose);
}

void SwitchViewController::setYudingViewController(UIYuDingViewController* view) { m_yuding = view; }

// Leaves without opening the table, unlike yudingBackOK().
void SwitchViewController::yudingBack() {
    forgetSendAwaitingDesk();
    fadeOutAndRelease(m_yuding, AnimationName::kYudingBack);
}

// ---- alerts ------------------------------------------------------------------------------------------

void SwitchViewController::alertView(QWidget* alert, int buttonIndex) {
    // Button 0 is the alert's cancel text and button 1 the first of the others. Only the move
    // question acts on 0, because its refusal must still refresh the screens and let a waiting
    // send go on.
    switch (ViewProps::tag(alert)) {
    case AlertTag::kChangeDesk:
        if (buttonIndex == 1) changeDeskConfirmed();
        break;
    case AlertTag::kMoveOutDesk:
        if (buttonIndex == 1) outDeskAddToDesk(kNoAlert);
        else if (buttonIndex == 0) outDeskAddToDesk(QString(""));
        break;
    case AlertTag::kDemoData:
        if (buttonIndex == 1) QTimer::singleShot(300, this, [this] { downloadData(); });
        break;
    default:
        break;
    }
}

void SwitchViewController::downloadData() {
    // The overload returns no result, so the two steps after it run whatever became of the
    // download.
    downloadData(true);
    clearShow();
    NSServer::setTcp(nullptr);
}
