/*
 * Shows one dish in full, with picture, description, price, movie and option form, and turns the
 * guest's choices into an order line. getSelectCaip (a dish off the menu) or getSelectDish (an
 * existing line) prepares a working line, a method list and a taste list before the view first
 * shows; the form then edits these same objects in place. A snapshot of the choices taken at
 * loading tells paging whether something would be lost. selectCaip2 applies the choices to a
 * further copy, runs its checks and then changes the table or the set. m_type, set by whoever
 * opens the screen, decides where the result goes and which screen comes back.
 */
#include "UICaipViewController.h"

#include "AlertView.h"
#include "Animator.h"
#include "CaipDetailConstants.h"
#include "FitButton.h"
#include "FitLabel.h"
#include "ImageView.h"
#include "MoviePlayer.h"
#include "MyScrollView.h"
#include "NSATreeClass.h"
#include "NSCaipDBClass.h"
#include "NSDeskClass.h"
#include "NSDishClass.h"
#include "LanguageText.h"
#include "NSServer.h"
#include "NSStaticUnit.h"
#include "OptionsCommit.h"
#include "PageTurn.h"
#include "PlatformFont.h"
#include "ResourceImage.h"
#include "SoldOutList.h"
#include "SwipeRecognizer.h"
#include "SwitchViewController.h"
#include "TableOrder.h"
#include "TapCounter.h"
#include "TextUtil.h"
#include "TextView.h"
#include "UICaipFormViewController.h"
#include "UINumViewController.h"
#include "UITaoCanViewController.h"
#include "ViewProps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStringDecoder>

#include <utility>

using namespace CaipDetail;

namespace {

const QString kMarketPrice = QStringLiteral("时价");
// A dish whose third name holds this mark may take its picture and description from the bundled
// resources when the picture folder has none.
const QString kDemoMark = QStringLiteral("测试^");

// Labels let mouse events through, so a double tap that lands on text still reaches the screen
// beneath and enlarges the picture.
QLabel* label(QWidget* parent, const char* name, const QFont& font, const QColor& colour,
              Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
    auto* l = new FitLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setFont(font);
    l->setAlignment(align);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, colour);
    l->setPalette(p);
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    return l;
}

// A file of the picture folder named after the dish, or "" when the id
// cannot name a file there.
QString dishFile(const QString& id, const QString& suffix) {
    // The id is tested alone as well as with its suffix, so an id the check refuses cannot pass
    // because of what is appended to it. Callers take the empty result as "no such file".
    if (!TextUtil::isSafeFileName(id) || !TextUtil::isSafeFileName(id + suffix)) return {};
    return QDir(NSServer::getCaippicPath()).filePath(id + suffix);
}

// Paging stops only at dishes with a category and passes over the others.
bool hasCategory(const NSCaipClass& caip) { return !caip.m_strCategory.isEmpty(); }

} // namespace

// Only views, connections and timers are made here. The line, method list and taste list start
// empty but not null, so the methods below can use them without a check; the form has to wait for
// viewDidLoad, when the line is known.
UICaipViewController::UICaipViewController(QWidget* parent)
    : QWidget(parent), m_line(std::make_shared<NSDishClass>()), m_methods(std::make_shared<NSATreeClass>()),
      m_tastes(std::make_shared<NSATreeClass>()), m_taps(std::make_unique<TapCounter>()) {
    setObjectName(QStringLiteral("UICaipViewController"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xF6, 0xEE, 0xE0));
    setPalette(pal);

    // Stacking: background, picture area, then (at index 2) the form, then the rest.
    im_back = new ImageView(this);
    im_back->setObjectName(QStringLiteral("im_back"));
    caiView = new QWidget(this);
    caiView->setObjectName(QStringLiteral("caiView"));
    QPalette picturePalette = caiView->palette();
    picturePalette.setColor(QPalette::Window, Qt::black);
    caiView->setPalette(picturePalette);
    caipName = label(this, "caipName", PlatformFont::boldSystem(28), QColor(0x5A, 0x2E, 0x1A));
    caipName2 = label(this, "caipName2", PlatformFont::system(17), QColor(0x8A, 0x6A, 0x50));
    caipPrice = label(this, "caipPrice", PlatformFont::boldSystem(62),
                      QColor(0xB0, 0x2A, 0x1A));
    caipDanw = label(this, "caipDanw", PlatformFont::boldSystem(20), QColor(0x8A, 0x6A, 0x50),
                     Qt::AlignLeft | Qt::AlignBottom);
    text = new TextView(this);
    text->setObjectName(QStringLiteral("text"));
    text->setEditable(false);
    text->setFrameStyle(0);
    text->setFont(PlatformFont::system(18));
    text->setStyleSheet(QStringLiteral("background:transparent;color:#5A4636;"));
    text->viewport()->setAutoFillBackground(false);

    bt_movie = FitButton::named(this, "bt_movie");
    bt_taocan = FitButton::named(this, "bt_taocan");
    bt_qicai = FitButton::named(this, "bt_qicai");
    bt_delete = FitButton::named(this, "bt_delete");
    bt_select = FitButton::named(this, "bt_select");
    bt_back = FitButton::named(this, "bt_back");
    connect(bt_movie, &QPushButton::clicked, this, [this] { play(); });
    connect(bt_taocan.data(), &QPushButton::clicked, this, [this] { BomShow(); });
    connect(bt_qicai, &QPushButton::clicked, this, [this] { qicai(); });
    connect(bt_delete, &QPushButton::clicked, this, [this] { deleteCai(); });
    connect(bt_select, &QPushButton::clicked, this, [this] { selectCaip(); });
    connect(bt_back, &QPushButton::clicked, this, [this] { backTo(); });

    // Both timers fire once per start. The first opens the component list of a set shortly after
    // the screen loads, the second ends the pause after a movie during which play refuses to start
    // another.
    m_bomTimer.setSingleShot(true);
    m_bomTimer.setInterval(kBomShowDelayMs);
    connect(&m_bomTimer, &QTimer::timeout, this, [this] { BomShow(); });
    m_playLock.setSingleShot(true);
    m_playLock.setInterval(kPlayLockMs);
    connect(&m_playLock, &QTimer::timeout, this, [this] { clearPlay(); });
}

// Timers and player stop first, so none of them calls back while the form and its overlays are
// being closed.
UICaipViewController::~UICaipViewController() {
    m_bomTimer.stop();
    m_playLock.stop();
    if (m_player) m_player->stop();
    releaseCaipForm();
}

// ---- loading ------------------------------------------------------------------

bool UICaipViewController::getSelectCaip(const CaipPtr& caip) {
    // A line of its own: the one shown before may already be on the table.
    m_line = std::make_shared<NSDishClass>();
    // With a null dish the line stays blank apart from the quantity of 1 set below.
    if (caip) m_line->CopyCaip(caip, *NSServer::getMenuLookup());
    m_line->m_fQuantity = 1.0f;
    m_line->m_fQuantity2 = 0.0f;
    // No given line means the dish is new: componentsMadeFor then answers 1 and a commit has no
    // earlier line to write back to.
    m_given.reset();
    buildMethods(false);
    setTasteMarks();
    // Taken after the method and taste marks are set, because the snapshot covers them. Taken
    // earlier, the marks made by loading would look like choices of the guest, and paging would
    // ask about them.
    m_loadedChoices = choicesNow();
    return true;
}

bool UICaipViewController::getSelectDish(const DishPtr& line) {
    // A null line is refused before anything changes, so the dish loaded earlier stays complete.
    if (!line) return false;
    // The screen changes a copy; the commit hands it back, going back drops it.
    m_given = line;
    m_line = NSServer::nowOrder().copyForEditing(line, NSServer::getCaipDB().get());
    buildMethods(true);
    // An add-on set carries its chosen methods as separate lines on the table, so the marks are
    // recovered by comparing names. Membership is tested against the given line, not the working
    // copy. An add-on of 6 under a line of 3 gives a count of 2 a portion.
    if (m_line->m_bAddOn && m_line->m_bisSet) {
        // The add-on lines on the table say which methods were chosen, and how many a portion.
        const DeskPtr desk = NSServer::getNowDesk();
        for (int i = 1; i < m_methods->m_length; ++i) {
            for (const DishPtr& d : desk->m_DishList) {
                if (!d || !d->isMemberOf(*line) || d->m_strCaipName != m_methods->m_name[i]) continue;
                m_methods->m_uint[i] = 1;
                // Kept as exact as the float: it multiplies back into the add-on's quantity.
                m_methods->m_str1[i] = TextUtil::fmtNum(d->m_fQuantity / m_line->m_fQuantity, 6);
            }
        }
    }
    setTasteMarks();
    m_loadedChoices = choicesNow();
    return true;
}

LineChoices UICaipViewController::choicesNow() const {
    const auto db = NSServer::getCaipDB();
    return LineChoices::of(*m_line, *m_methods, m_tastes.get());
}

// The present choices are compared with the snapshot; there is no "changed" flag for the form to
// maintain, so new kinds of choice have to be covered by LineChoices to be noticed here.
bool UICaipViewController::hasUnconfirmedChoices() const { return !(choicesNow() == m_loadedChoices); }

// Rebuilds the method list in place, since the form holds the same object. Ids and prices are
// parallel comma lists read in step: ids "a,b" with prices "5,8" give a at 5 and b at 8. The comma
// added to each closes its last entry. Reading ends with the shorter list, so "a,b,c" with "5,8"
// yields two methods.
void UICaipViewController::buildMethods(bool withCounts) {
    m_methods->RemoveAll();
    const auto db = NSServer::getCaipDB();
    const QStringList counts = m_line->m_strZuofShul.split(u',');
    QString ids = m_line->m_strZuofID + u',';
    QString prices = m_line->m_strZfjiag + u',';
    for (;;) {
        const qsizetype a = ids.indexOf(u','), b = prices.indexOf(u',');
        if (a < 0 || b < 0) break;
        const QString id = ids.left(a), price = prices.left(b);
        ids.remove(0, a + 1);
        prices.remove(0, b + 1);
        // The price belonging to an empty id has already been cut off above, so skipping here
        // keeps the two lists in step.
        if (id.isEmpty()) continue;
        QString name = db ? db->GetKouwNameByID(id) : QString();
        // A method the database cannot name shows its id, so it can still be seen and chosen.
        if (name.isEmpty()) name = id;
        const int node = m_methods->AddItem(id, name, price);
        const bool chosen = m_line->FindKouwID(id);
        // 1 marks a chosen entry and -1 one that is not; the taste list uses the same values, and
        // the commit looks for 1.
        m_methods->m_uint[node] = chosen ? 1 : -1;
        m_methods->m_str1[node] = QString("");
        if (withCounts && chosen) {
            // Entries are numbered from 1 and the counts from 0, hence the minus one: the entry at
            // node 2 takes the second count. A count list that is too short leaves the count
            // empty.
            if (node - 1 < counts.size()) m_methods->m_str1[node] = counts[node - 1];
            // From here on the mark alone says the method is chosen. If the id also stayed on the
            // line, unmarking the method on the form would not remove it.
            m_line->DelKouwID(id);
        }
    }
}

// Moves the taste ids on the line into marks, so a taste is recorded in one place while the form
// is open; the commit collects the marked codes again. Copying the table afresh also clears the
// marks of the dish shown before. Without a database there are no tastes to choose.
void UICaipViewController::setTasteMarks() {
    // The screen's own copy of the menu's tastes: its marks are this line's.
    const auto db = NSServer::getCaipDB();
    if (db && db->m_kouws)
        m_tastes->copy(*db->m_kouws);
    else
        m_tastes->RemoveAll();
    NSATreeClass& tastes = *m_tastes;
    for (int i = 1; i < tastes.m_length; ++i) {
        if (m_line->FindKouwID(tastes.m_code[i])) {
            tastes.m_uint[i] = 1;
            m_line->DelKouwID(tastes.m_code[i]);
        } else {
            tastes.m_uint[i] = -1;
        }
    }
}

// ---- the view -------------------------------------------------------------------

void UICaipViewController::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // The view may be shown many times but loads once. A line has to be set before this, because
    // the form receives it during loading.
    if (!m_loaded) viewDidLoad();
}

// The order matters: showInterface gives the picture area its size, which showDish needs to fit
// the picture, and the form needs the line that was loaded before the screen showed.
void UICaipViewController::viewDidLoad() {
    m_loaded = true;
    showInterface(true);
    addCaipForm();
    showDish();
    // Only a set that is not an add-on set has a component list to open. For other lines the key
    // is deleted, which is why later code tests bt_taocan before using it.
    if (!m_line->m_bisSet || m_line->m_bAddOn) {
        delete bt_taocan.data();
    } else if (!m_root || !m_root->selectBomViewController()) {
        // Unless the root already has a component list, the one for this set opens by itself after
        // the delay; pressing the key opens it sooner.
        m_bomTimer.start();
    }
    updateServeButtons();
    // A swipe to the right goes back one dish and a swipe to the left goes on to the next, as when
    // turning the pages of a book.
    auto* right = new SwipeRecognizer(this, SwipeRecognizer::Right);
    connect(right, &SwipeRecognizer::swiped, this, [this] { lastCaip(); });
    auto* left = new SwipeRecognizer(this, SwipeRecognizer::Left);
    connect(left, &SwipeRecognizer::swiped, this, [this] { nextCaip(); });
}

// Puts everything in its place for the orientation NSServer reports, at normal picture size. It
// can run again at any time; withButtons adds the faces of the keys, which are needed only once,
// while frames and captions are set on each call.
void UICaipViewController::showInterface(bool withButtons) {
    const bool landscape = NSServer::getIsHengB();
    const QSize full = landscape ? QSize(1024, 748) : QSize(768, 1004);
    im_back->setGeometry(QRect(QPoint(0, 0), full));
    caipName->setGeometry(landscape ? QRect(727, 30, 297, 51) : QRect(32, 20, 378, 41));
    // The second name ends at the screen's edge and the unit above the text.
    caipName2->setGeometry(landscape ? QRect(727, 83, 297, 21) : QRect(32, 60, 317, 21));
    caipPrice->setGeometry(landscape ? QRect(720, 109, 200, 51) : QRect(93, 89, 183, 47));
    caipDanw->setGeometry(landscape ? QRect(920, 121, 97, 41) : QRect(284, 109, 79, 27));
    caiView->setGeometry(landscape ? QRect(35, 26, 670, 503) : QRect(23, 138, 721, 542));
    // The picture in its place: over the background, under everything else.
    caiView->lower();
    // The widget lowered last ends at the very bottom. With these two calls swapped the background
    // would cover the picture.
    im_back->lower();
    // Takes off the black surround that showMaxPig turns on for the enlarged picture.
    caiView->setAutoFillBackground(false);
    text->setGeometry(landscape ? QRect(720, 162, 297, 195) : QRect(357, 25, 370, 105));
    QFont nameFont = caipName->font();
    nameFont.setPixelSize(28);
    caipName->setFont(nameFont);

    const QRect box(0, 0, caiView->width(), caiView->height());
    // The zoomable picture has its own way of taking a frame. A plain one is fitted to its
    // proportions when isCaiph is set, using the size showDish recorded, and otherwise fills the
    // box.
    if (auto* zoom = qobject_cast<MyScrollView*>(m_scrollView.data())) zoom->setFrame(box);
    else if (m_scrollView && NSServer::isCaiph())
        m_scrollView->setGeometry(NSStaticUnit::getCaipICGRect(imageSize, box).toRect());
    else if (m_scrollView) m_scrollView->setGeometry(box);

    const QString back = ResourceImage::interfaceName(landscape ? 57 : 39);
    if (ResourceImage::exists(back)) im_back->setImage(ResourceImage::load(back));

    // The controls the screen places itself: one row under the form.
    const QList<QPushButton*> keys{bt_movie, bt_taocan.data(), bt_qicai, bt_delete, bt_select, bt_back};
    for (int i = 0; i < keys.size(); ++i) {
        if (!keys[i]) continue;
        // The place follows from the index, so a deleted set key leaves a gap and the other keys
        // do not move. In landscape the delete key, index 3, stands at 114 + 3 * 150 = 564.
        keys[i]->setGeometry(landscape ? QRect(114 + i * 150, 688, 140, 48) : QRect(23 + i * 122, 934, 112, 48));
    }
    if (withButtons) {
        for (QPushButton* b : keys) {
            if (!b) continue;
            const QString face = ResourceImage::interfaceName(b == bt_back ? ResourceImage::kBackKey : 16);
            QString style = QStringLiteral("QPushButton{border:none;color:white;font-weight:bold;font-size:19px;");
            if (ResourceImage::exists(face))
                style += QStringLiteral("border-image:url(%1);").arg(NSServer::resourcePath(face));
            else
                style += QStringLiteral("background:#A0522D;border-radius:6px;");
            b->setStyleSheet(style + u'}');
        }
    }
    bt_back->setText(langText("back"));
    // The caption is moved clear of the arrow drawn in the key's picture. The arrow's width
    // depends on the key's width, so this has to follow the setGeometry above.
    if (auto* back = qobject_cast<FitButton*>(bt_back))
        back->setLeadingSpace(ResourceImage::backKeyArrowWidth(back->width()));
    bt_movie->setText(langText("movie"));
    bt_select->setText(langText("selectok"));
    if (bt_taocan) bt_taocan->setText(langText("taoc"));
    bt_delete->setText(langText("deldishs"));
    updateServeButtons();
}

// Shows what the line holds now, so it has to be called after each change of m_iType or of the
// line itself. A type other than 1 gets the first caption.
void UICaipViewController::updateServeButtons() {
    bt_qicai->setText(m_line->m_iType == 1 ? langText("qicai1") : langText("qicai0"));
    // Only a line of the table can be deleted from here.
    bt_delete->setVisible(m_type == kOrderedLine);
}

// Fills the view from the working line and makes the picture view anew each time; labels, text and
// key objects are reused, so each branch below must set whatever an earlier dish may have left
// different.
void UICaipViewController::showDish() {
    if (m_scrollView) {
        QWidget* old = m_scrollView.data();
        m_scrollView.clear();
        old->hide();
        // Deletion waits for the event loop, so a handler of the old picture that is still running
        // can finish.
        old->deleteLater();
    }
    const auto db = NSServer::getCaipDB();
    const QString id = m_line->m_strCaipID();
    const CaipPtr caip = db ? db->GetCaipFromID(id) : CaipPtr();
    const QString picture = dishFile(id, QStringLiteral(".BMP"));
    const bool stored = !picture.isEmpty() && QFileInfo(picture).isFile();
    // A file in the picture folder wins, then the bundled picture of a marked dish, then the "no
    // picture" image. The bundled name is a 0 before the number: id 12 gives 012.bmp.
    const bool demo = caip && caip->m_strName3.contains(kDemoMark) && !picture.isEmpty();
    const QString resource = NSServer::resourcePath(
        demo ? QStringLiteral("0%1.bmp").arg(TextUtil::intValue(caip->m_strID)) : QStringLiteral("nopic2.bmp"));
    const QRect box(0, 0, caiView->width(), caiView->height());

    // With isCaiph the picture is a plain image fitted to the box; otherwise it is a view the
    // guest can zoom, which also handles its own taps.
    if (NSServer::isCaiph()) {
        QPixmap pix;
        if (stored) pix.loadFromData(NSServer().readCaipImage(picture));
        else pix.load(resource);
        imageSize = pix.size();
        auto* view = new ImageView(pix, caiView);
        view->setObjectName(QStringLiteral("scrollView"));
        view->setGeometry(box);
        // The enlarged picture fills the screen; the normal one keeps its shape.
        if (caiView->width() != 1024 && caiView->width() != 768)
            view->setGeometry(NSStaticUnit::getCaipICGRect(imageSize, box).toRect());
        m_scrollView = view;
    } else {
        auto* view = new MyScrollView(box, stored ? id + QStringLiteral(".BMP") : resource, caiView);
        view->setCaiViewController(this);
        // The zoomable picture keeps its touches; once it covers the screen a
        // double tap on it is the only way back.
        connect(view, &ZoomView::tapped, this, [this](QPointF, int count) {
            if (count == 2 && isEnlarged() && canTouch) showMaxPig();
        });
        m_scrollView = view;
    }

    QString description;
    if (const QString file = dishFile(id, QStringLiteral("M.TXT")); !file.isEmpty() && QFileInfo(file).isFile())
        description = NSServer::stringReadFromFile(file);
    else if (demo)
        description = NSServer::stringReadFromFile(
            NSServer::resourcePath(QStringLiteral("0%1m.txt").arg(TextUtil::intValue(caip->m_strID))));

    caipName2->setText(caip ? caip->m_strName2 : QString());
    caipName->setText(m_line->m_strCaipName);
    // Three cases: prices switched off, a market price not yet entered, and a normal price. The
    // font is set in both of the last two because the label is shared: the words need 30 where the
    // figure has 62, and the size must change back on the next dish.
    if (!NSServer::getIsShowBigMoney()) {
        caipPrice->setText(QString());
        caipDanw->setText(QString());
    } else if (m_line->awaitsPrice()) {
        caipPrice->setFont(PlatformFont::boldSystem(30));
        caipPrice->setText(kMarketPrice);
        caipDanw->setText(QString());
    } else {
        caipPrice->setFont(PlatformFont::boldSystem(62));
        caipPrice->setText(m_line->m_strPrice);
        caipDanw->setText(TextUtil::formatArgs(QStringLiteral("%@/%@"), langText("yuan"), m_line->m_strUnits));
    }
    m_scrollView->show();
    text->setText(description);
    // Without a description the text view turns fully transparent but keeps its place in the
    // layout.
    ViewProps::setAlpha(text, description.isEmpty() ? 0.0 : 1.0);
    showSoldOut();
}

// The mark belongs to the picture area and not to the picture, so it survives when showDish
// replaces the picture. Deleting it empties the guarded pointer, and the next sold-out dish makes
// a new one.
void UICaipViewController::showSoldOut() {
    const bool soldOut = m_line && NSServer::getSoldOut().isSoldOut(m_line->m_strCaipID());
    if (!soldOut) {
        delete m_soldOutMark.data();
        return;
    }
    if (!m_soldOutMark) {
        auto* mark = new QLabel(caiView);
        mark->setObjectName(QStringLiteral("soldOutMark"));
        mark->setFont(PlatformFont::boldSystem(22));
        mark->setAlignment(Qt::AlignCenter);
        mark->setTextFormat(Qt::PlainText);
        mark->setStyleSheet(QStringLiteral("QLabel{color:white;background:#D0021B;border-radius:6px;padding:4px 14px;}"));
        mark->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_soldOutMark = mark;
    }
    m_soldOutMark->setText(langText("yigq2"));
    m_soldOutMark->adjustSize();
    m_soldOutMark->move(12, 12);
    m_soldOutMark->show();
    // Over the picture, which each dish shown makes anew.
    m_soldOutMark->raise();
}

// Switches between the two sizes, judging by the present width: 670 is less than 1024 in landscape
// and 721 less than 768 in portrait, so the picture grows; at full width it goes back.
void UICaipViewController::showMaxPig() {
    const bool landscape = NSServer::getIsHengB();
    const QRect full = landscape ? QRect(0, 0, 1024, 748) : QRect(0, 0, 768, 1004);
    auto done = [this](const QString&, bool) { animationFinish(); };
    if (caiView->width() < full.width()) {
        // The enlarged picture covers the whole screen, nothing drawn over it
        // and nothing showing beside it.
        caiView->raise();
        caiView->setAutoFillBackground(true);
        Animator::animate(kShowBigPig, kResizeMs, {Animator::frame(caiView, full)}, this, done);
        // The picture gets its final size at once, while only the area around it is animated.
        if (auto* zoom = qobject_cast<MyScrollView*>(m_scrollView.data())) zoom->setFrame(full);
        else if (m_scrollView) m_scrollView->setGeometry(full);
    } else {
        const QRect normal = landscape ? QRect(35, 26, 670, 503) : QRect(23, 138, 721, 542);
        Animator::animate(kBigPigBack, kResizeMs, {Animator::frame(caiView, normal)}, this, done);
        // Besides the frames, this restores the stacking and the clear background that enlarging
        // changed.
        showInterface(false);
    }
}

// Runs at the end of a resize and of a page turn. turnTo switches touches off, and this is what
// lets them through again.
void UICaipViewController::animationFinish() { canTouch = true; }

bool UICaipViewController::isEnlarged() const {
    return caiView->width() >= (NSServer::getIsHengB() ? 1024 : 768);
}

// The orientation sets the size of the screen: 3 and 4 are landscape, 1 and 2 portrait, and other
// values leave it alone. The layout itself follows NSServer::getIsHengB, so that has to be up to
// date before the call. An enlarged picture returns to normal size, because showInterface sets the
// normal frame.
bool UICaipViewController::shouldAutorotateToInterfaceOrientation(int orientation) {
    if (orientation == 3 || orientation == 4) resize(1024, 748);
    else if (orientation == 1 || orientation == 2) resize(768, 1004);
    if (caiView->width() >= 1024) showDish();
    showInterface(false);
    if (m_form) m_form->shouldAutorotateToInterfaceOrientation(orientation);
    return true;
}

// ---- touches -----------------------------------------------------------------------

void UICaipViewController::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) m_taps->press(e->position(), e->timestamp());
}

// Qt reports the second press of a quick pair as a double click and not as a press. Without this
// the counter would miss it and a double tap would not be seen.
void UICaipViewController::mouseDoubleClickEvent(QMouseEvent* e) { mousePressEvent(e); }

void UICaipViewController::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || m_taps->count() != 2) return;
    // If a keypad or dialog is open, this tap only closes it and the picture keeps its size.
    if (isSubViewShow(false) || !canTouch) return;
    showMaxPig();
}

bool UICaipViewController::isSubViewShow(bool keep) { return m_form && m_form->isSubViewShow(keep); }

// ---- paging ----------------------------------------------------------------------------

void UICaipViewController::nextCaip() { page(true); }
void UICaipViewController::lastCaip() { page(false); }

// Looks for the neighbouring dish and turns to it, or asks first when choices would be lost. A
// line of the table or a component of a set does not page, since the screen is then editing that
// one line; nor does a screen that is leaving or still waiting for an answer.
void UICaipViewController::page(bool forward) {
    if (m_type == kOrderedLine || m_type == kSetComponent || !m_loaded || m_left || m_pageQuestion) return;
    const auto db = NSServer::getCaipDB();
    if (!db || db->m_CaipArray.isEmpty()) return;
    const QList<CaipPtr>& menu = db->m_CaipArray;
    const qsizetype n = menu.size();
    qsizetype at = -1;
    for (qsizetype i = 0; i < n && at < 0; ++i) {
        // The search runs in the direction of travel, so if an id is on the menu twice, going
        // forward starts from its first place and going back from its last.
        const qsizetype j = forward ? i : n - 1 - i;
        if (menu[j] && menu[j]->m_strID == m_line->m_strCaipID()) at = j;
    }
    CaipPtr found;
    if (at < 0) {
        // Not on the menu: the first (or last) dish that has a category.
        for (qsizetype i = 0; i < n && !found; ++i) {
            const CaipPtr& c = menu[forward ? i : n - 1 - i];
            if (c && hasCategory(*c)) found = c;
        }
    } else {
        // Round the menu from the dish shown, back to it at the latest.
        for (qsizetype k = 1; k <= n && !found; ++k) {
            // The remainder is brought back above zero for steps before the start. With 5 dishes,
            // going back from place 0 gives -1, then 4, the last dish. At k = n the search is back
            // at the starting dish, so it ends even if no other dish has a category.
            const CaipPtr& c = menu[((forward ? at + k : at - k) % n + n) % n];
            if (c && hasCategory(*c)) found = c;
        }
    }
    if (!found) return;

    // A drag the form paged (or asked) with pages nothing more when it ends.
    for (SwipeRecognizer* r : findChildren<SwipeRecognizer*>(Qt::FindDirectChildrenOnly)) {
        r->setEnabled(false);
        r->setEnabled(true);
    }
    // A remark being typed counts as chosen.
    if (m_form) m_form->isSubViewShow(true);
    if (hasUnconfirmedChoices()) {
        // The target waits here until alertView gets the answer. While the question is open,
        // m_pageQuestion keeps further swipes from changing it.
        m_pageTarget = found;
        m_pageForward = forward;
        auto* question = new AlertView(langText("tishi"), langText("caipv4"), this, langText("cancel"),
                                       {langText("caipv5")}, this);
        question->setTag(kPageAlertTag);
        m_pageQuestion = question;
        question->show();
        return;
    }
    turnTo(found, forward);
}

// The new line is loaded before the page turns, while the views are exchanged inside the turn.
// Until releaseDish runs, the old form still holds the old line, which is why getSelectCaip makes
// a new line and does not refill the one in use.
void UICaipViewController::turnTo(const CaipPtr& found, bool forward) {
    canTouch = false;
    getSelectCaip(found);
    PageTurn::run(
        this, forward ? PageTurn::CurlUp : PageTurn::CurlDown, kPage,
        [this] {
            releaseDish();
            showDish();
            updateServeButtons();
        },
        this, [this](const QString&, bool) { animationFinish(); });
    NSServer::sendTV(kNotice, NSServer::getNowDesk()->m_strDeskID, found->m_strID);
}

// The form is replaced along with the picture because it keeps the line it was given; a form left
// standing would go on editing the previous dish.
void UICaipViewController::releaseDish() {
    if (m_scrollView) {
        QWidget* old = m_scrollView.data();
        m_scrollView.clear();
        old->hide();
        old->deleteLater();
    }
    text->setText(QString());
    releaseCaipForm();
    addCaipForm();
}

// ---- the form ---------------------------------------------------------------------------

UICaipFormViewController* UICaipViewController::caipFormController() const { return m_form; }

// Counts the portions of the line as it was given, not of the working copy, so the answer stays
// the same while the guest changes the quantity on the form.
float UICaipViewController::componentsMadeFor() const {
    return m_given ? TableOrder::portionsOf(m_given->m_fQuantity) : 1.0f;
}

// Everything is handed over before show, since the form loads itself on its first show. The lists
// are shared and not copied, so the commit finds the form's marks in them.
void UICaipViewController::addCaipForm() {
    releaseCaipForm();
    auto* form = new UICaipFormViewController(this);
    form->setCaipController(this);
    form->setM_zuofs(m_methods);
    form->setM_kouws(m_tastes);
    form->setM_dish(m_line);
    m_form = form;
    QList<QWidget*> stack;
    for (QObject* o : children())
        if (auto* w = qobject_cast<QWidget*>(o); w && w != form && w->parentWidget() == this) stack << w;
    // Qt keeps sibling widgets in stacking order, so the third one lies just above background and
    // picture. The form goes beneath it, over the picture and under the labels and keys.
    if (stack.size() > 2) form->stackUnder(stack[2]);
    form->show();
}

void UICaipViewController::releaseCaipForm() {
    if (!m_form) return;
    UICaipFormViewController* form = m_form.data();
    // Emptied first, so a call that comes back to the screen while the overlays close finds no
    // form. Closing them also stores a remark still being typed.
    m_form.clear();
    form->isSubViewShow(false);
    form->hide();
    // A drag on the form can be what pages the screen, and then the form's own mouse handler is
    // still running, so it must not be deleted at once.
    form->deleteLater();
}

// ---- set components -------------------------------------------------------------------

void UICaipViewController::BomShow() {
    if (m_left) return;
    // The key and the timer both lead here. Stopping the timer keeps the list from opening a
    // second time when the key was pressed first.
    m_bomTimer.stop();
    if (m_root) m_root->showBomDish(m_line);
}

// ---- the movie --------------------------------------------------------------------------

void UICaipViewController::play() {
    if (m_left) return;
    if (isSubViewShow(false)) return;
    // False from the end of one movie until the lock timer runs out.
    if (!canPlay) {
        alert(langText("play1"));
        return;
    }
    // The id is put in upper case to match the file names, which matters where the file system
    // tells case apart.
    const QString movie = dishFile(m_line->m_strCaipID().toUpper(), QStringLiteral(".MP4"));
    if (movie.isEmpty() || !QFileInfo(movie).isFile()) {
        alert(langText("caipv3"));
        return;
    }
    if (m_player) m_player->stop();
    m_player = MoviePlayer::create();
    connect(m_player.get(), &MoviePlayer::finished, this, [this] { stop(); });
    connect(m_player.get(), &MoviePlayer::leftFullScreen, this, [this] { fullBack(); });
    m_player->playFullScreen(movie, this);
}

// Ending the movie and leaving full screen both lead here, and one may follow the other; the
// second finds no player and returns.
void UICaipViewController::stop() {
    if (!m_player) return;
    canPlay = false;
    m_player->stop();
    // The player's own report may still be on the stack.
    m_player.release()->deleteLater();
    m_playLock.start();
}

void UICaipViewController::fullBack() { stop(); }

// Ends the pause after a movie and draws the dish again, with the picture at its normal size.
void UICaipViewController::clearPlay() {
    canPlay = true;
    showDish();
    showInterface(false);
}

// ---- committing ----------------------------------------------------------------------------

void UICaipViewController::alert(const QString& message) {
    // Hosted by the root: a screen that leaves after the alert must not take it along.
    QWidget* host = m_root ? static_cast<QWidget*>(m_root) : window();
    auto* a = new AlertView(langText("tishi"), message, nullptr, langText("onok"), {}, host);
    a->show();
}

void UICaipViewController::selectCaip() {
    if (m_left) return;
    if (isSubViewShow(false) || !canTouch) return;
    // A line already on the table is only being changed, so the question is for other lines. The
    // answer comes back through alertView, which goes on to selectCaip2.
    if (m_type != kOrderedLine && NSServer::nowOrder().asksFirst(m_line->m_strCaipID())) {
        auto* a = new AlertView(langText("tishi"), langText("caipv1"), this, langText("cancel"),
                                {langText("onok")}, this);
        a->setTag(kSameDishAlertTag);
        a->show();
        return;
    }
    selectCaip2();
}

// Index 1 is the button that goes ahead, 0 the cancel button. The question is cleared for either
// answer, or paging would stay blocked, and the target is taken out so that it can be used once at
// most.
void UICaipViewController::alertView(QWidget* alert, int buttonIndex) {
    auto* a = qobject_cast<AlertView*>(alert);
    if (a && a->tag() == kSameDishAlertTag && buttonIndex == 1) selectCaip2();
    if (a && a->tag() == kPageAlertTag) {
        m_pageQuestion.clear();
        const CaipPtr target = std::exchange(m_pageTarget, CaipPtr());
        // Staying keeps every choice; the other answer lets them go.
        if (buttonIndex == 1 && target && !m_left) turnTo(target, m_pageForward);
    }
}

// Repeats the checks of selectCaip because it may also be reached from the alert, some time after
// they were made. Refusals on the way return with the screen open and the working line unchanged,
// so the guest can correct the choice and try again.
void UICaipViewController::selectCaip2() {
    if (m_left) return;
    if (isSubViewShow(false) || !canTouch) return;
    const auto db = NSServer::getCaipDB();
    // The choices go into a copy: a refusal leaves the line as the user left it.
    const DishPtr line = NSDishClass::initWithDish(*m_line);
    // A new set whose component list never opened takes its components as
    // the list would have shown them.
    if ((m_type == kFromMenu || m_type == kFromHome) && line->m_bisSet && !line->m_bAddOn)
        TableOrder::expandSet(*line, db.get());
    QStringList tastes;
    for (int i = 1; i < m_tastes->m_length; ++i)
        if (m_tastes->m_uint.value(i) == 1) tastes << m_tastes->m_code[i];
    const OptionsCommit::Result chosen = OptionsCommit::apply(*line, tastes, *m_methods, db.get());
    // A dish that requires a method is refused while none is chosen, before its type of
    // destination is considered.
    if (OptionsCommit::lacksMethod(*line, chosen.chosen, db.get())) {
        alert(langText("caipv2"));
        return;
    }
    line->CreateKouwString(*NSServer::getMenuLookup());

    if (m_type == kAddToSet) {
        m_line->CopyDish(*line);
        // The screen leaves whatever addToBom reports; a message it shows is hosted by the root
        // and so outlives the screen.
        addToBom(m_line);
        leave(true);
        return;
    }
    if (m_type == kSetComponent) {
        // A component of the set being composed: the set's list holds it.
        if (m_given) m_given->CopyDish(*line);
        leave(true);
        return;
    }
    TableOrder order = NSServer::nowOrder();
    if (m_type == kOrderedLine) {
        if (line->m_fQuantity <= 0.0f) {
            alert(langText("selectcaip9"));
            return;
        }
        // The line is on the table already; the add-ons its methods make now join it.
        if (const NSDishClass* out = SoldOutList::of(db.get()).refused(chosen.addOns)) {
            alert(TextUtil::formatArgs(langText("soldout1"), out->m_strCaipName));
            return;
        }
        if (m_given && !TableOrder::holdsEdit(*m_given, *line, line->m_ExDishs, chosen.addOns)) {
            alert(UINumViewController::tooLargeText(NumberLimits::Kind::Quantity));
            return;
        }
        if (const QString why = order.editNotOnMenu(m_given, *line, line->m_ExDishs, chosen.addOns, db.get(),
                                                         NSServer::getPortionFactors());
            !why.isEmpty()) {
            alert(why);
            return;
        }
        order.modify(m_given, *line, line->m_ExDishs, chosen.addOns, db.get());
    } else {
        QString soldOutName;
        // soldOutName has two uses: for SoldOutDish it is the name to put in the message, for
        // NotOnMenu it is already the whole message.
        switch (OptionsCommit::check(*line, chosen.addOns, db.get(), NSServer::getPortionFactors(), &soldOutName)) {
        case OptionsCommit::Refusal::NoName:
            alert(langText("selectcaip8"));
            return;
        case OptionsCommit::Refusal::NoQuantity:
            alert(langText("selectcaip9"));
            return;
        case OptionsCommit::Refusal::TooLarge:
            alert(UINumViewController::tooLargeText(NumberLimits::Kind::Quantity));
            return;
        case OptionsCommit::Refusal::SoldOut:
            alert(langText("selectcaip10"));
            return;
        case OptionsCommit::Refusal::SoldOutDish:
            alert(TextUtil::formatArgs(langText("soldout1"), soldOutName));
            return;
        case OptionsCommit::Refusal::NotOnMenu:
            alert(soldOutName);
            return;
        case OptionsCommit::Refusal::None:
            break;
        }
        order.add(line, db.get(), line->m_ExDishs, chosen.addOns);
        // The copy itself is now on the table, so the screen takes it as its line in place of the
        // one the guest edited.
        m_line = line;
    }
    // Reached only after the table has changed; the refusals and both set cases return earlier.
    NSServer::saveSelectDish();
    leave(true);
}

// The result says whether the call was meant for a set, not whether the line was added: a refusal
// with a message also returns true. A set cannot become part of another set, and a line needs a
// name, a quantity above zero and a dish that is not sold out.
bool UICaipViewController::addToBom(const DishPtr& line) {
    if (m_type != kAddToSet || !line) return false;
    const auto db = NSServer::getCaipDB();
    if (line->m_bisSet) {
        alert(langText("selectcaip1"));
        return true;
    }
    if (line->m_strCaipName.isEmpty()) {
        alert(langText("selectcaip2"));
    } else if (line->m_fQuantity <= 0.0f) {
        alert(langText("selectcaip3"));
    } else if (db && db->IsCaipSellOut(line->m_strCaipID())) {
        alert(langText("selectcaip4"));
    } else {
        UITaoCanViewController* list = m_root ? m_root->taoCanViewController() : nullptr;
        const DishPtr set = list ? list->m_dish() : DishPtr();
        line->m_fQuantity2 = 0.0f;
        if (set) list->addExDish(line, db ? db->GetCaipFromID(line->m_strCaipID()) : CaipPtr());
        if (m_root)
            m_root->showAyncStyle(TextUtil::formatArgs(langText("selectcaip5"), line->m_strCaipName,
                                                       set ? set->m_strCaipName : QString()));
    }
    return true;
}

void UICaipViewController::backTo() {
    if (m_left) return;
    // With an overlay open, the first press closes it and only the next one goes back.
    if (isSubViewShow(false) || !canTouch) return;
    // The changes were made on a copy: the line given stays as it was.
    leave(false);
}

// Stops whatever could still fire, then tells the root to go back to the screen this one was
// opened from. committed matters only in the default case; the other routes take no notice of it.
void UICaipViewController::leave(bool committed) {
    // One way out: a second tap before the root drops the screen does nothing.
    m_left = true;
    m_bomTimer.stop();
    if (m_player) stop();
    if (!m_root) return;
    switch (m_type) {
    case kFromHome: m_root->welBigCaipBack(); break;
    case kOrderedLine: m_root->caipBackToDishlist(); break;
    case kAddToSet: m_root->bom_backToSelectCaip(false); break;
    case kSetComponent: m_root->BigCaipExBack(); break;
    default: m_root->backToSelectCaip(committed); break;
    }
}

// Swaps 0 and 1 and leaves other types as they are. Only the working line changes, so going back
// drops it.
void UICaipViewController::qicai() {
    if (m_line->m_iType == 0) m_line->m_iType = 1;
    else if (m_line->m_iType == 1) m_line->m_iType = 0;
    updateServeButtons();
}

void UICaipViewController::deleteCai() {
    if (m_left) return;
    if (!canTouch || isSubViewShow(false)) return;
    // Only a line of the table: any other line is not the table's to lose.
    if (m_type != kOrderedLine) return;
    // The given line is the one the table holds; the working copy would not be found there.
    NSServer().deleteCaip(m_given);
    leave(false);
}
