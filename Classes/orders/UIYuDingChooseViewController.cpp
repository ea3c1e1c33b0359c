/*
 * Lets the user search reservations, pick one and pick the table it goes into, then opens the
 * booking view to import it. The search text goes to m_search, whose entries feed the table view
 * through the data source methods, and a tapped row is recorded there as well. The table list lies
 * over the screen as an overlay and answers through the SelectDlg methods, which set m_target.
 * onOK joins the chosen entry with a target, reads the booking from the server and shows it in a
 * second overlay. Both overlays are held by QPointers, which turn null once the widget is deleted.
 */
#include "UIYuDingChooseViewController.h"

#include "AlertView.h"
#include "AnimationNames.h"
#include "Animator.h"
#include "DialogTags.h"
#include "FitButton.h"
#include "FitLabel.h"
#include "ImageView.h"
#include "NSATreeClass.h"
#include "NSDeskClass.h"
#include "LanguageText.h"
#include "NSServer.h"
#include "NSYuDingClass.h"
#include "PlatformFont.h"
#include "ReservationImport.h"
#include "ResourceImage.h"
#include "ScreenSize.h"
#include "SwitchViewController.h"
#include "TableView.h"
#include "TableViewCell.h"
#include "TextField.h"
#include "TextUtil.h"
#include "UISelectViewController.h"
#include "UIYuDingViewController.h"
#include "ViewProps.h"

#include <QLabel>
#include <QPushButton>

namespace {

// Without the image the button keeps the look it already has, so a missing resource never leaves a
// style sheet pointing at nothing.
void setImportFace(QPushButton* b, int image, int fontSize) {
    const QString name = ResourceImage::interfaceName(image);
    if (!ResourceImage::exists(name)) return;
    b->setStyleSheet(QStringLiteral("QPushButton{border:none;border-image:url(%1);color:white;font-weight:bold;"
                                    "font-size:%2px;}")
                         .arg(NSServer::resourcePath(name))
                         .arg(fontSize));
}

// Captions black and values grey; white on the chosen row's highlight.
void styleRow(TableViewCell* cell, bool chosen) {
    // didSelectRow passes on whatever the table returns for a row, so a null cell is accepted.
    if (!cell) return;
    // The labels are told apart only by the object names cellForRow gives them; renaming "caption"
    // there would turn the captions grey here.
    for (QLabel* l : cell->contentView()->findChildren<QLabel*>()) {
        const bool caption = l->objectName().startsWith(QLatin1String("caption"));
        const char* colour = chosen ? "#FFFFFF" : caption ? "#000000" : "#666666";
        l->setStyleSheet(QStringLiteral("color:%1;background:transparent;").arg(QLatin1String(colour)));
    }
}

} // namespace

UIYuDingChooseViewController::UIYuDingChooseViewController(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("UIYuDingChooseViewController"));
    // Mouse events this screen leaves unhandled would otherwise travel on to the parent widget
    // beneath it.
    setAttribute(Qt::WA_NoMousePropagation);
    im_back = new ImageView(this);
    im_back->setObjectName(QStringLiteral("im_back"));
    lb_title = new FitLabel(langText("yuding4"), this);
    lb_title->setObjectName(QStringLiteral("lb_title"));
    lb_title->setFont(PlatformFont::boldSystem(20));
    lb_title->setStyleSheet(QStringLiteral("color:#FFF8EE;"));
    tf_title = new TextField(this);
    tf_title->setObjectName(QStringLiteral("tf_title"));
    tf_title->setBorder(TextField::Border::RoundedRect);
    tf_title->setClearButton(TextField::ClearButton::WhileEditing);
    tf_title->setReturnKey(TextField::ReturnKey::Search);
    tf_title->setFont(PlatformFont::system(17));
    tf_title->setPlaceholderText(langText("yuding5"));
    bt_search = FitButton::named(this, "bt_search", langText("yuding6"));
    bt_desk = FitButton::named(this, "bt_desk", langText("yuding7"));
    bt_onOk = FitButton::named(this, "bt_onOk", langText("yuding8"));
    bt_back = FitButton::named(this, "bt_back", langText("back"));
    tb_yuding = new TableView(this);
    tb_yuding->setObjectName(QStringLiteral("tb_yuding"));
    tb_yuding->setRowHeight(ReservationSearch::kRowHeight);
    tb_yuding->setDataSource(this);
    connect(bt_search, &QPushButton::clicked, this, [this] { searchYuDing(); });
    connect(tf_title, &QLineEdit::returnPressed, this, [this] { searchYuDing(); });
    connect(bt_desk, &QPushButton::clicked, this, [this] { selectDesk(); });
    connect(bt_onOk, &QPushButton::clicked, this, [this] { onOK(); });
    connect(bt_back, &QPushButton::clicked, this, [this] { onBack(); });
    if (s_width > 0) resize(s_width, s_height);
    // 3 lays the screen out as landscape and 1 as portrait. The call places the child widgets, so
    // it must come after all of them are created. It refreshes the background only, which is why
    // the button images need the showInterface(true) that follows.
    shouldAutorotateToInterfaceOrientation(NSServer::getIsHengB() ? 3 : 1);
    showInterface(true);
}

// The table is a child widget and is deleted by the QWidget base destructor, after m_search is
// gone. Detaching the data source first keeps the table from asking a half-destroyed object for
// rows.
UIYuDingChooseViewController::~UIYuDingChooseViewController() { tb_yuding->setDataSource(nullptr); }

// Null when there is no root controller or when it is of another type; onBack checks for that, and
// the booking view does nothing on its OK button without a root.
SwitchViewController* UIYuDingChooseViewController::root() const {
    return dynamic_cast<SwitchViewController*>(NSServer::getRootController());
}

void UIYuDingChooseViewController::showAlert(const QString& message) {
    auto* alert = new AlertView(QStringLiteral("提示"), message, nullptr, QStringLiteral("确定"), {}, window());
    alert->show();
}

// ---- search ----

void UIYuDingChooseViewController::searchYuDing() {
    // The selection is dropped while its index still refers to the old rows, and the reload comes
    // last so that the row count and the cells both come from the new result.
    tb_yuding->deselectRow(tb_yuding->indexPathForSelectedRow(), false);
    m_search.search(tf_title->text());
    tb_yuding->reloadData();
}

int UIYuDingChooseViewController::numberOfRows(TableView&, int) { return int(m_search.entries().size()); }

std::unique_ptr<TableViewCell> UIYuDingChooseViewController::cellForRow(TableView&, const IndexPath& path) {
    auto cell = std::make_unique<TableViewCell>();
    cell->setSelectionStyle(TableViewCell::SelectionStyle::Blue);
    cell->setObjectName(QStringLiteral("row%1").arg(path.row));
    // A row outside the current entries gets an empty cell instead of a read past the end of the
    // list.
    if (path.row < 0 || path.row >= m_search.entries().size()) return cell;
    int k = 0;
    for (const ReservationSearch::Label& l : ReservationSearch::rowLabels(m_search.entries()[path.row])) {
        auto* label = new FitLabel(l.text, cell->contentView());
        // k counts the labels and is halved, so two neighbours share a number: labels 0 and 1 give
        // suffix 0, labels 2 and 3 give suffix 1. The prefix is what styleRow looks for.
        label->setObjectName(QStringLiteral("%1%2").arg(l.caption ? "caption" : "value").arg(k++ / 2));
        label->setGeometry(l.frame);
        label->setFont(PlatformFont::system(17));
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // The colours need the labels in place. Reading the choice from m_search means a chosen row
    // that is built anew comes back highlighted.
    styleRow(cell.get(), path.row == m_search.selectrow());
    return cell;
}

// All visible rows are restyled, not just the tapped one, because the row chosen before must get
// its black and grey back. Rows out of view take their colours when cellForRow builds them.
void UIYuDingChooseViewController::didSelectRow(TableView&, const IndexPath& path) {
    m_search.choose(path.row);
    for (const IndexPath& shown : tb_yuding->indexPathsForVisibleRows())
        styleRow(tb_yuding->cellForRow(shown), shown.row == m_search.selectrow());
}

// ---- target table ----

void UIYuDingChooseViewController::selectDesk() {
    // One list at a time: further taps do nothing while m_select is set.
    if (m_select) return;
    NSServer().DownloadDeskState(false);
    auto* dlg = new UISelectViewController(this);
    dlg->setUpViewController(this);
    dlg->setM_tree(NSServer::getDesks());
    dlg->setM_tag(SelectTag::kImportDesk);
    dlg->setM_bmulti(false);
    // The tree, tag and selection mode are set before loadView, and the title is touched only
    // after it.
    dlg->loadView();
    dlg->m_title()->setText(QStringLiteral("请选择桌台:"));
    dlg->show();
    dlg->raise();
    m_select = dlg;
    ViewProps::setAlpha(dlg, 0.0);
    Animator::animate(QString(), 300, {Animator::alpha(dlg, 1.0)});
}

void UIYuDingChooseViewController::SelectDlgCancel() {
    if (!m_select) return;
    // m_select is cleared at once, so a new list can be opened while this one fades. The local
    // QPointer is what the completion handler keeps, and it turns null if the list is destroyed
    // before the fade ends.
    QPointer<UISelectViewController> dlg = m_select;
    m_select.clear();
    // A closing list takes no more touches.
    dlg->setEnabled(false);
    Animator::animate(AnimationName::kSelectBack, 300, {Animator::alpha(dlg, 0.0)}, this, [dlg](const QString&, bool) {
        if (!dlg) return;
        dlg->hide();
        dlg->deleteLater();
    });
}

void UIYuDingChooseViewController::SelectDlgOk() {
    if (!m_select || !m_select->isEnabled()) return;
    // The position has to be read before SelectDlgCancel, which clears m_select.
    const int p = m_select->m_pos();
    SelectDlgCancel();
    const std::shared_ptr<NSATreeClass> map = NSServer::getDesks();
    // Rooms and offline entries name no server table.
    if (!map || p < 1 || p >= map->m_length || map->m_code.value(p).isEmpty()) return;
    // m_pid holds the index of the parent entry, so the room is that entry's name: for p = 5 with
    // m_pid 2, the room is m_name at 2. A refused position has returned above, with the list
    // closed and the earlier target kept.
    chooseTarget(map->m_code.value(p), map->m_name.value(p), map->m_name.value(map->m_pid.value(p)));
}

void UIYuDingChooseViewController::chooseTarget(const QString& id, const QString& name, const QString& room) {
    // The result is dereferenced for the title right away, so chosenTable must give a table here.
    m_target = ReservationImport::chosenTable(id, name, room);
    lb_title->setText(TextUtil::formatArgs(QStringLiteral("预定导入<桌台:%@>"), m_target->m_strDeskName));
}

// ---- import ----

void UIYuDingChooseViewController::onOK() {
    // Each missing piece, be it the row, the table or the booking, returns before a view is
    // created, so a failed attempt leaves the screen as it was.
    const NSDingDClass* entry = m_search.chosen();
    if (!entry) {
        showAlert(QStringLiteral("请在表格中选择一行预定信息"));
        return;
    }
    // The server may hold an unfinished import in its table: it goes there again.
    if (const ReservationImports::Entry* unfinished = m_search.unfinished())
        chooseTarget(unfinished->deskId, unfinished->deskName, unfinished->roomName);
    // The view gets this target, worked out from the order id and m_target, and not m_target
    // itself. It therefore has to follow the chooseTarget call above, which replaces any table the
    // user picked.
    const DeskPtr target = ReservationImport::target(entry->m_strOrderid, m_target);
    if (!target) {
        showAlert(QStringLiteral("请选择一个将要被导入预定信息的桌台"));
        return;
    }
    auto yuding = std::make_shared<NSYuDingClass>();
    if (!NSServer().XYuDingInfo2(*target, *yuding)) return;
    // An unfinished import shows what its first try imports: the booking as
    // read then.
    if (const ReservationImports::Entry* unfinished = m_search.unfinished())
        ReservationImport::firstRead(*unfinished, *yuding);

    // A booking view left from an earlier attempt is hidden now and deleted later, so that only
    // the new one stays on top.
    if (m_yuding) {
        m_yuding->hide();
        m_yuding->deleteLater();
    }
    auto* view = new UIYuDingViewController(this);
    view->yudType = UIYuDingViewController::kImport;
    view->setM_selectDesk(target);
    view->setM_yuDing(yuding);
    ReservationImports::Entry row;
    if (const ReservationImports::Entry* unfinished = m_search.unfinished()) row = *unfinished;
    // Set after the unfinished entry is copied in, since that copy would overwrite it: the row
    // keeps the unfinished data but carries the listing chosen now.
    row.listed = *entry;
    view->setSearchEntry(row);
    view->setRootController(root());
    view->setGeometry(rect());
    view->show();
    view->raise();
    m_yuding = view;
    ViewProps::setAlpha(view, 0.0);
    Animator::animate(QString(), 300, {Animator::alpha(view, 1.0)});
}

void UIYuDingChooseViewController::onBack() {
    // The root deletes this screen on this call, so nothing here may use the object afterwards.
    if (SwitchViewController* r = root()) r->yudingChooseBack();
}

// ---- layout ----

bool UIYuDingChooseViewController::shouldAutorotateToInterfaceOrientation(int orientation) {
    // Any value outside 1 to 4 keeps the present layout, though the background is still refreshed
    // and true returned.
    const bool landscape = orientation == 3 || orientation == 4;
    const bool portrait = orientation == 1 || orientation == 2;
    if (landscape || portrait) {
        resize(landscape ? 1024 : 768, landscape ? 748 : 1004);
        im_back->setGeometry(rect());
        lb_title->setGeometry(landscape ? QRect(40, 10, 600, 36) : QRect(24, 8, 600, 36));
        bt_search->setGeometry(landscape ? QRect(906, 62, 73, 32) : QRect(662, 53, 73, 32));
        tf_title->setGeometry(landscape ? QRect(57, 63, 600, 31) : QRect(41, 54, 400, 31));
        tb_yuding->setGeometry(landscape ? QRect(45, 108, 934, 560) : QRect(25, 100, 718, 820));
        const int y = landscape ? 684 : 934;
        const int margin = landscape ? 40 : 20;
        bt_back->setGeometry(margin, y, 104, 44);
        // Uses width() and so depends on the resize above. In landscape OK starts at 1024 - 40 -
        // 140 = 844 and the table button at 844 - 12 - 140 = 692; in portrait they start at 608
        // and 456.
        bt_onOk->setGeometry(width() - margin - 140, y, 140, 44);
        bt_desk->setGeometry(width() - margin - 140 - 12 - 140, y, 140, 44);
        // Open overlays have fixed geometry of their own and would keep the old size unless told.
        if (m_select) m_select->shouldAutorotateToInterfaceOrientation(orientation);
        if (m_yuding) m_yuding->shouldAutorotateToInterfaceOrientation(orientation);
    }
    showInterface(false);
    return true;
}

void UIYuDingChooseViewController::showInterface(bool withImages) {
    // The background follows the server's orientation flag, not the orientation handed to the
    // rotation method.
    const QString back = ResourceImage::interfaceName(NSServer::getIsHengB() ? 53 : 4);
    if (ResourceImage::exists(back)) im_back->setImage(ResourceImage::load(back));
    if (!withImages) return;
    setImportFace(bt_back, 17, 18);
    setImportFace(bt_search, 29, 16);
    setImportFace(bt_onOk, 16, 18);
    setImportFace(bt_desk, 16, 18);
}
