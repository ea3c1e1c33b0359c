/*
 * Runs the settings screen: a bar with back, language and OK, a table whose rows carry the input
 * controls, and a footer with the tablet's identity. SettingsRows decides which rows exist,
 * cellForRow builds their controls from the values in NSServer, and guarded pointers to those
 * controls let onok and saveAddresses read them back. Language and menu choices take effect at
 * once, addresses are stored before a sync or update, and the other values wait for OK. Dialogs
 * belong to the root controller, and a tap that closes an open one does nothing else.
 */
#include "UISetViewController.h"

#include "AccessRules.h"
#include "AlertView.h"
#include "FitButton.h"
#include "FitLabel.h"
#include "InterfaceOrientation.h"
#include "LanguageText.h"
#include "NSCaipDBClass.h"
#include "NSDeskClass.h"
#include "NSLangueManager.h"
#include "NSServer.h"
#include "NSTcpNet.h"
#include "NSTcpPacket.h"
#include "PlatformFont.h"
#include "ScreenHost.h"
#include "ScreenSize.h"
#include "SegmentedControl.h"
#include "SettingsConstants.h"
#include "Switch.h"
#include "SwitchViewController.h"
#include "TableView.h"
#include "TableViewCell.h"
#include "TextField.h"
#include "TextUtil.h"
#include "ViewProps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

using Row = SettingsRows::Row;

namespace {

constexpr int kSettingsBarHeight = 64;
constexpr int kFooterHeight = 44;
constexpr int kTableWidth = 720;

const QColor kBar(0x7a, 0x2e, 0x1c);
const QColor kPaper(0xf3, 0xee, 0xe4);

QString dataFile(const QString& folder, const QString& name) { return folder + u'/' + name; }

// Keeps the tablet awake while a long download runs.
void holdIdleTimer(bool hold) {
    if (ScreenHost* host = NSServer::getRootController()) host->setIdleTimerDisabled(hold);
}

QPushButton* barButton(QWidget* parent, const QString& name, const QString& text) {
    auto* b = new FitButton(text, parent);
    b->setObjectName(name);
    b->setFont(PlatformFont::boldSystem(18));
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral(
        "QPushButton { color: white; background: rgba(255,255,255,40); border: 1px solid rgba(255,255,255,120);"
        " border-radius: 8px; padding: 4px 14px; }"
        "QPushButton:pressed { background: rgba(255,255,255,90); }"));
    return b;
}

} // namespace

UISetViewController::UISetViewController(QWidget* parent) : QWidget(parent) {
    // Tells Qt not to erase the background first, so paintEvent has to fill the whole area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Hidden parent for the row controls: a field created under it stays invisible until placeView
    // puts it into a cell, and never shows up loose on the screen.
    m_controls = new QWidget(this);
    m_controls->setObjectName(QStringLiteral("rowControls"));
    m_controls->hide();

    auto* table = new TableView(this);
    table->setObjectName(QStringLiteral("talbe"));
    table->setRowHeight(SettingsRows::kRowHeight);
    table->setSeparatorColor(QColor(0xe2, 0xd8, 0xc8));
    m_talbe = table;

    auto* id = new FitLabel(this);
    id->setObjectName(QStringLiteral("computerID"));
    id->setFont(PlatformFont::system(15));
    id->setStyleSheet(QStringLiteral("color: #6b5a48;"));
    id->setAlignment(Qt::AlignCenter);
    m_computerID = id;

    // Names of the languages in their own script; the one in use is chosen.
    auto* language = new SegmentedControl({QStringLiteral("简体中文"), QStringLiteral("English")}, this);
    language->setObjectName(QStringLiteral("sc_language"));
    // Set before the signal is connected, so building the screen cannot run the handler, which
    // would reload the language and write the settings file.
    language->setSelectedIndex(languageSegment(NSServer::getLangueManager()->nowLanguage()));
    connect(language, &SegmentedControl::valueChanged, this, [this, language] { didChangeSegmentControl(language); });
    m_scLanguage = language;

    m_back = barButton(this, QStringLiteral("backToWel"), QString());
    connect(m_back, &QPushButton::clicked, this, [this] { backToWel(); });
    m_ok = barButton(this, QStringLiteral("onok"), QString());
    connect(m_ok, &QPushButton::clicked, this, [this] { onok(); });

    // Comes before viewDidLoad, which may then resize the screen to the fixed size of its
    // orientation.
    if (s_width > 0) setGeometry(0, 0, s_width, s_height);
    viewDidLoad();
    // Comes last, so the table asks for rows and cells only once the bar, the footer and their
    // texts are ready.
    table->setDataSource(this);
}

UISetViewController::~UISetViewController() {
    // The table must not ask a half-destroyed screen for cells.
    if (m_talbe) m_talbe->setDataSource(nullptr);
}

void UISetViewController::viewDidLoad() {
    // Called for its side effect, the resize; the returned value is not needed here.
    shouldAutorotateToInterfaceOrientation(NSServer::getIsHengB() ? InterfaceOrientation::LandscapeRight
                                                                  : InterfaceOrientation::Portrait);
    showTexts();
}

int UISetViewController::languageSegment(const QString& file) {
    // No file chosen yet reads the simplified Chinese one.
    if (file.isEmpty() || file == QLatin1String(SettingsConstants::kLanguageChinese)) return 0;
    if (file == QLatin1String(SettingsConstants::kLanguageEnglish)) return 1;
    // A file that belongs to neither segment leaves none chosen, and didChangeSegmentControl
    // changes no language for such an index.
    return -1;
}

void UISetViewController::showTexts() {
    m_back->setText(langText("onback"));
    m_ok->setText(langText("onok"));
    m_computerID->setText(TextUtil::formatArgs(langText("shez23"), NSServer::getMacAdr(), NSTcpPacket::clientVersion()));
    if (!m_talbe) return;
    // The rows keep their controls and what was typed into them.
    m_talbe->reloadHeaderTitles();
    for (const IndexPath& path : m_talbe->indexPathsForVisibleRows())
        if (TableViewCell* cell = m_talbe->cellForRow(path))
            cell->textLabel()->setText(rowTitle(SettingsRows::rowAt(path)));
}

// The texts are looked up on each call, so showTexts can relabel visible rows after a language
// change without rebuilding their cells.
QString UISetViewController::rowTitle(SettingsRows::Row row) {
    switch (row) {
    case Row::PrimaryAddress: return langText("shez1");
    case Row::SecondaryAddress: return langText("shez2");
    case Row::ReplyTimeout: return langText("shez3");
    case Row::Rotation: return langText("shez5");
    case Row::TitleTotal: return langText("shez6");
    case Row::Sync: return langText("shez7");
    case Row::Menu: return langText("shez33");
    case Row::Update: return langText("shez11");
    case Row::Wipe: return langText("shez14");
    case Row::ClearOrders: return langText("shez15");
    case Row::PresetUser: return langText("shez16");
    case Row::PresetDesk: return langText("shez17");
    case Row::ChooseDesk: return langText("shez18");
    case Row::None: break;
    }
    return QString();
}

// Accepts every orientation, but only resizes for the landscape and portrait ones; with another
// value the size stays as it is. The resize leads to layoutViews through resizeEvent.
bool UISetViewController::shouldAutorotateToInterfaceOrientation(int orientation) {
    if (InterfaceOrientation::isLandscape(orientation)) resize(1024, 748);
    else if (orientation == InterfaceOrientation::Portrait || orientation == InterfaceOrientation::PortraitUpsideDown)
        resize(768, 1004);
    return true;
}

void UISetViewController::resizeEvent(QResizeEvent*) { layoutViews(); }

void UISetViewController::layoutViews() {
    // At 1024 x 748 the table is 720 wide, starts at x 152 and y 72 and is 748 - 72 - 44 = 632
    // high, so it ends at 704, where the footer begins. On a screen narrower than 720 it takes the
    // full width.
    const int w = width(), h = height();
    m_back->setGeometry(16, 12, 110, 40);
    m_ok->setGeometry(w - 126, 12, 110, 40);
    m_scLanguage->setGeometry((w - 240) / 2, 16, 240, 32);
    const int tw = qMin(kTableWidth, w);
    m_talbe->setGeometry((w - tw) / 2, kSettingsBarHeight + 8, tw,
                         h - kSettingsBarHeight - 8 - kFooterHeight);
    m_computerID->setGeometry(0, h - kFooterHeight, w, kFooterHeight);
}

void UISetViewController::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), kPaper);
    p.fillRect(QRect(0, 0, width(), kSettingsBarHeight), kBar);
}

// ---- who sees what ---------------------------------------------------------------

SettingsRows::Access UISetViewController::access() {
    // Worked out anew for every question of the table, so a login, a logout or a skin file that
    // has appeared on disk counts at the next reload without anything to invalidate.
    SettingsRows::Access a;
    a.skin = QFileInfo::exists(
        QStringLiteral("%1/%2").arg(NSServer::getSkinsPath(), QLatin1String(SettingsConstants::kSkinFile)));
    a.admin = AccessRules::isAdministrator();
    a.ordering = NSServer::isSend();
    return a;
}

// ---- table -----------------------------------------------------------------------

int UISetViewController::numberOfRows(TableView&, int section) { return SettingsRows::rowCount(section, access()); }

QString UISetViewController::titleForHeader(TableView&, int section) {
    // A section a person does not see shows no heading either.
    if (SettingsRows::rowCount(section, access()) == 0) return {};
    switch (section) {
    case 0: return langText("shez20");
    case 1: return langText("shez21");
    case 2: return langText("shez22");
    default: return {};
    }
}

// Swaps in a newly built control for a row. The old one is hidden at once but deleted only from
// the event loop, so it survives if it is still handling an event of its own. As `ref` already
// names the new control by then, onok and saveAddresses cannot read the outdated one.
template <class T> void UISetViewController::replace(QPointer<T>& ref, T* fresh) {
    if (T* old = ref.data()) {
        old->hide();
        old->deleteLater();
    }
    ref = fresh;
}

TextField* UISetViewController::makeField(QWidget* home, const QString& name, const QRect& frame,
                                          const QString& text) {
    auto* f = new TextField(home);
    f->setObjectName(name);
    f->setBorder(TextField::Border::RoundedRect);
    f->setAlignment(Qt::AlignCenter);
    f->setFont(PlatformFont::system(17));
    f->setGeometry(frame);
    f->setText(text);
    // Enter only ends the editing; the text is stored when onok or saveAddresses reads it.
    connect(f, &QLineEdit::returnPressed, f, [f] { f->resign(); });
    return f;
}

Switch* UISetViewController::makeSwitch(QWidget* home, const QString& name, const QRect& frame, bool on) {
    auto* s = new Switch(home);
    s->setObjectName(name);
    s->setGeometry(frame);
    s->setOn(on);
    return s;
}

// The table receives ownership of the cell, while the screen keeps guarded pointers to the
// controls inside. Such a pointer is null until its row has been built and becomes null again if
// the control is deleted, which is why the code that reads the controls tests each one first.
std::unique_ptr<TableViewCell> UISetViewController::cellForRow(TableView&, const IndexPath& path) {
    auto cell = std::make_unique<TableViewCell>();
    cell->setBackgroundColor(Qt::white);
    const Row row = SettingsRows::rowAt(path);
    QLabel* label = cell->textLabel();
    label->setFont(PlatformFont::boldSystem(18));
    label->setText(rowTitle(row));
    if (SettingsRows::isAction(row)) {
        label->setAlignment(Qt::AlignCenter);
        label->setStyleSheet(QStringLiteral("color: #7a2e1c;"));
        cell->setSelectionStyle(TableViewCell::SelectionStyle::Blue);
    } else {
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        label->setStyleSheet(QStringLiteral("color: #2b2118;"));
    }

    // Every build takes the stored settings afresh: what was typed and not
    // saved goes.
    QWidget* home = m_controls;
    // The controls share a right edge at x 670: 500 + 170 for fields, 576 + 94 for switches, 450 +
    // 220 for the menu choice. Heights of 31 and 27 at y 9 and 11 centre them, to within a pixel,
    // in rows 50 high. A change of row height or table width needs these numbers changed too.
    const QRect field(500, 9, 170, 31);
    const QRect toggle(576, 11, 94, 27);
    auto place = [&](QWidget* w) { cell->placeView(w, home); };
    switch (row) {
    case Row::PrimaryAddress:
        replace(m_tfIp1, makeField(home, QStringLiteral("tf_ip1"), field, NSServer::getIp()));
        m_tfIp1->setClearButton(TextField::ClearButton::WhileEditing);
        place(m_tfIp1);
        break;
    case Row::SecondaryAddress:
        replace(m_tfIp2, makeField(home, QStringLiteral("tf_ip2"), field, NSServer::getIp2()));
        m_tfIp2->setClearButton(TextField::ClearButton::WhileEditing);
        place(m_tfIp2);
        break;
    case Row::ReplyTimeout:
        replace(m_tfOuttime, makeField(home, QStringLiteral("tf_outtime"), field,
                                       QString::number(NSServer::getOutTime())));
        m_tfOuttime->setClearButton(TextField::ClearButton::WhileEditing);
        m_tfOuttime->setKeyboard(TextField::Keyboard::NumberPad);
        place(m_tfOuttime);
        break;
    case Row::Rotation:
        replace(m_isHeng, makeSwitch(home, QStringLiteral("isHeng"), toggle, NSServer::getCanHeng()));
        place(m_isHeng);
        break;
    case Row::TitleTotal:
        replace(m_isShowTitleMoney,
                makeSwitch(home, QStringLiteral("isShowTitleMoney"), toggle, NSServer::getIsShowTitleMoney()));
        place(m_isShowTitleMoney);
        break;
    case Row::Menu: {
        // Without a menu database the list is empty, so menuSegments gives no titles and a
        // selection of -1.
        const auto db = NSServer::getCaipDB();
        const SettingsRows::MenuSegments m =
            SettingsRows::menuSegments(db ? db->m_AllCaip : QStringList(), db ? db->selectCaipuID : QString());
        auto* menu = new SegmentedControl(m.titles, home);
        menu->setObjectName(QStringLiteral("sc_caipuid"));
        menu->setGeometry(450, 9, 220, 31);
        menu->setSelectedIndex(m.selected);
        // Connected after the selection is set, so rebuilding the row does not save the menu and
        // load it again.
        connect(menu, &SegmentedControl::valueChanged, this, [this, menu] { didChangeSegmentControl(menu); });
        replace(m_scCaipuid, menu);
        // Without menus there is nothing to choose: no empty frame either.
        if (menu->count() > 0) place(menu);
        break;
    }
    case Row::PresetUser:
        // Two fields share this row: the name spans 300 to 470, the password 500 to 670, in line
        // with the fields of the other rows.
        replace(m_tfUserName, makeField(home, QStringLiteral("tf_userName"), QRect(300, 9, 170, 31),
                                        NSServer::getSetUserName()));
        m_tfUserName->setKeyboard(TextField::Keyboard::NumberPad);
        replace(m_tfUserPassword,
                makeField(home, QStringLiteral("tf_userPassword"), field, NSServer::getSetUserPassword()));
        m_tfUserPassword->setKeyboard(TextField::Keyboard::NumberPad);
        m_tfUserPassword->setSecureTextEntry(true);
        place(m_tfUserName);
        place(m_tfUserPassword);
        break;
    case Row::PresetDesk:
        replace(m_tfDeskName, makeField(home, QStringLiteral("tf_deskName"), field, NSServer::getSetDeskName()));
        m_tfDeskName->setKeyboard(TextField::Keyboard::NumberPad);
        place(m_tfDeskName);
        break;
    // The action rows carry no control, only their label; didSelectRow handles them.
    default: break;
    }
    return cell;
}

void UISetViewController::didSelectRow(TableView& table, const IndexPath& path) {
    // The tap that closes an open dialog is used up by that: the row under it is neither
    // deselected nor acted on.
    if (isSubViewShow(false)) return;
    table.deselectRow(path, true);
    switch (SettingsRows::rowAt(path)) {
    case Row::Sync:
        // Has to come before the sync: it closes the current connection and stores the typed
        // addresses, so the exchange that follows starts with those.
        saveAddresses();
        holdIdleTimer(true);
        ayncCaip();
        // ayncCaip returns only when its work is over, and its early return comes back here too,
        // so the hold is released on either path.
        holdIdleTimer(false);
        break;
    case Row::Update:
        saveAddresses();
        holdIdleTimer(true);
        updateSys();
        holdIdleTimer(false);
        break;
    // 0 is any value other than kWipeNow, which makes delAllData ask first.
    case Row::Wipe: delAllData(0); break;
    case Row::ClearOrders: delOutDesk(); break;
    case Row::ChooseDesk: chooseDesk(); break;
    default: break;
    }
}

// ---- controls that act at once ----------------------------------------------------

void UISetViewController::didChangeSegmentControl(SegmentedControl* sender) {
    // The null test on the sender matters: while no menu row has been built m_scCaipuid is null as
    // well, and two nulls would compare equal.
    if (sender && sender == m_scCaipuid) {
        const auto db = NSServer::getCaipDB();
        const QString id = db ? SettingsRows::menuIdAt(db->m_AllCaip, sender->selectedIndex()) : QString();
        // An index outside the list, such as -1, gives a null id and changes nothing. An id that
        // is merely empty counts as a choice, hence isNull and not isEmpty.
        if (db && !id.isNull()) {
            // saveNowCaipuID takes no argument, so the id has to be set on the database object
            // before it is called.
            db->selectCaipuID = id;
            db->saveNowCaipuID();
            db->loadDBCplb(id);
            db->loadDBCaip(id);
        }
    }
    if (sender && sender == m_scLanguage) {
        const auto lang = NSServer::getLangueManager();
        if (sender->selectedIndex() == 0) lang->setNowLanguage(QLatin1String(SettingsConstants::kLanguageChinese));
        else if (sender->selectedIndex() == 1) lang->setNowLanguage(QLatin1String(SettingsConstants::kLanguageEnglish));
        // Has to be done before showTexts below, which asks for every text again. With neither
        // segment chosen it loads the current language once more.
        lang->loadLangue(lang->nowLanguage());
        NSServer::writeINI();
        // The screen speaks the new language at once.
        showTexts();
    }
}

// ---- the rows' actions -----------------------------------------------------------

bool UISetViewController::isSubViewShow(bool keep) {
    // Returns whether a dialog was open when called, even if this call has just cancelled it;
    // callers take true as a sign to stop. With `keep` set it only asks and leaves the dialog
    // open.
    if (!m_root || !m_root->selectViewController()) return false;
    if (!keep) m_root->SelectDlgCancel();
    return true;
}

void UISetViewController::mouseReleaseEvent(QMouseEvent* e) {
    // A release of the mouse that reaches the screen itself, outside its child controls, also
    // dismisses an open dialog.
    isSubViewShow(false);
    QWidget::mouseReleaseEvent(e);
}

void UISetViewController::closeConnection() {
    // Asks NSServer for the connection that exists instead of going through the link, which would
    // create one just to close it.
    if (const auto tcp = NSServer::getTcp()) tcp->allclose();
}

void UISetViewController::saveAddresses() {
    // Closes even when the person may not store addresses, so the next exchange does not go on
    // over the old connection.
    closeConnection();
    // Only who may change them on OK may change them here: a waiter must not
    // move the tablet to another server through the sync row.
    if (!m_tfIp1 || !m_tfIp2 || !AccessRules::mayStoreConnection()) return;
    // Reached only when both address fields exist. Where the skin hides the connection rows from
    // everyone but the administrator, the fields may never have been built and the stored
    // addresses stay. Timeout, switches and presets are not stored here; they wait for onok.
    NSServer::setIP(m_tfIp1->text());
    NSServer::setIP2(m_tfIp2->text());
    NSServer::writeINI();
}

void UISetViewController::showDone(const QString& message) {
    // The progress toasts the work queued on its way come first; the work is
    // over, so they leave with the alert's coming instead of lying over it.
    QMetaObject::invokeMethod(
        this,
        [this, message] {
            // Runs from the event loop after toasts queued earlier. As `this` is the context
            // object, Qt drops the call if the screen is destroyed before its turn.
            if (m_root) m_root->clearShow();
            auto* alert = new AlertView(langText("shez27"), message, this, langText("onok"), {}, m_root);
            alert->show();
        },
        Qt::QueuedConnection);
}

void UISetViewController::ayncCaip() {
    if (isSubViewShow(false)) return;
    NSServer::showToast(langText("shez29"));
    // The result decides the ending: a success goes through showDone and its alert, a failure
    // leaves just a toast.
    const bool ok = NSServer().ayncCaip();
    // Success is told once, by the alert the user closes.
    if (ok) {
        showDone(langText("shez31"));
    } else {
        NSServer::showToast(langText("shez32"));
    }
    // Done after a failure as well. It rebuilds the cells from stored values, so the menu row
    // shows the current list, and a timeout or preset typed but not confirmed with OK is lost.
    if (m_talbe) m_talbe->reloadData();
}

void UISetViewController::updateSys() {
    if (isSubViewShow(false)) return;
    NSServer::showToast(langText("shez24"));
    if (NSServer().updateSys()) {
        // Removed only after a successful update; a failed one leaves the override file in place.
        QFile::remove(dataFile(NSServer::getSkinsPath(), QLatin1String(SettingsConstants::kSkinOverrideFile)));
        showDone(langText("shez25"));
    } else {
        NSServer::showToast(langText("shez28"));
    }
}

// Takes two passes. The row calls it with 0, which shows the tagged alert and returns; when the
// user confirms, alertView calls it again with kWipeNow, and only then does wipeData run.
void UISetViewController::delAllData(int now) {
    if (now != SettingsConstants::kWipeNow) {
        auto* alert =
            new AlertView(langText("isok"), langText("shez19"), this, langText("cancel"), {langText("onok")}, m_root);
        alert->setTag(SettingsConstants::kAlertWipe);
        alert->show();
        return;
    }
    NSServer::wipeData();
}

void UISetViewController::alertView(QWidget* alert, int buttonIndex) {
    // Index 1 is the confirming button, the one listed after cancel. The tag keeps other alerts
    // that report to this screen from starting a wipe.
    if (buttonIndex == 1 && ViewProps::tag(alert) == SettingsConstants::kAlertWipe) delAllData(SettingsConstants::kWipeNow);
}

void UISetViewController::delOutDesk() {
    if (isSubViewShow(false)) return;
    const QString folder = NSServer::getDataPath();
    // QDir takes an empty path for the working directory, so without this test the search would
    // run over files that have nothing to do with the tablet's data.
    if (!folder.isEmpty()) {
        // Hidden is needed because a name that begins with a dot counts as hidden on Unix, and the
        // mark itself begins with one. The names are collected before the first removal, so
        // deleting does not disturb the listing.
        const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
        for (const QString& name : names)
            if (name.contains(QLatin1String(SettingsConstants::kSavedOrderMark))) QFile::remove(dataFile(folder, name));
    }
    // Called once the files are gone, so that the desks are loaded from what is left. It also runs
    // when there is no data folder.
    NSServer::loadOutDesk();
    // A current desk without an ID is let go, so no desk is selected afterwards.
    if (NSServer::getNowDesk()->m_strDeskID == QStringLiteral("")) NSServer::setNowDesk(nullptr);
}

void UISetViewController::chooseDesk() {
    if (isSubViewShow(false)) return;
    if (m_root) m_root->chooseDesk(true);
}

void UISetViewController::onok() {
    // Closed whoever presses OK, before any new address is set, so the next exchange has to open a
    // connection with the stored settings.
    closeConnection();
    if (AccessRules::mayStoreConnection()) {
        // Each control is tested by itself, unlike in saveAddresses: a row that was never built
        // keeps its stored value while the others are saved.
        if (m_tfIp1) NSServer::setIP(m_tfIp1->text());
        if (m_tfIp2) NSServer::setIP2(m_tfIp2->text());
        if (m_tfOuttime) NSServer::setOutTime(TextUtil::intValue(m_tfOuttime->text()));
        if (m_isHeng) NSServer::setCanHeng(m_isHeng->isOn());
        if (m_isShowTitleMoney) NSServer::setIsShowTitleMoney(m_isShowTitleMoney->isOn());
    }
    // A separate right from the one above: the presets are stored for the administrator alone,
    // even if someone else may change the connection.
    if (AccessRules::isAdministrator()) {
        if (m_tfDeskName) NSServer::setSetDeskName(m_tfDeskName->text());
        if (m_tfUserName) NSServer::setSetUserName(m_tfUserName->text());
        if (m_tfUserPassword) NSServer::setSetUserPassword(m_tfUserPassword->text());
    }
    // These two are set whatever the person's rights, and the single write after them puts all the
    // values above into the settings file together.
    NSServer::setisCaiph(true);
    NSServer::setInterfaceType(2);
    NSServer::writeINI();
    // Comes last, when the fields have been read and the settings written, because it leaves this
    // screen.
    if (m_root) m_root->setBack();
}

void UISetViewController::backToWel() {
    // Leaves without reading the fields, so typed values are dropped. A language or menu chosen
    // here stays in force, as do addresses already stored by a sync or update.
    if (m_root) m_root->setBack();
}
