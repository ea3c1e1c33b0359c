/*
 * Feeds a scrolling selector with the top-level categories and passes the chosen one on to a form.
 * The first setFrame builds the selector and connects this object as both its data source and its
 * delegate; the selector then calls back for row counts, row views and selections. Row numbers are
 * positions in the database's category list, which each callback fetches again, so nothing is
 * cached here.
 */
#include "UICplb2ViewController.h"

#include "FitLabel.h"
#include "ImageView.h"
#include "NSCaipDBClass.h"
#include "NSCplbTreeClass.h"
#include "NSServer.h"
#include "PlatformFont.h"
#include "ResourceImage.h"
#include "VirtualForm.h"
#include "VynValueSelectorView.h"

#include <QLabel>
#include <QTimer>

namespace {

constexpr char kRowImage[] = "unSelectorRect.png";

// Without a database the list is empty and the picker simply has no rows.
QList<CplbTreePtr> topCategories() {
    const auto db = NSServer::getCaipDB();
    return db ? db->rootCplbTrees : QList<CplbTreePtr>();
}

} // namespace

UICplb2ViewController::UICplb2ViewController(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("UICplb2ViewController"));
}

void UICplb2ViewController::setFrame(const QRect& rect) {
    // Only the first call sizes the selector; later calls move and resize this outer view alone.
    if (!m_selector) {
        m_selector = new VynValueSelectorView(QRect(0, 0, rect.width(), rect.height()), this);
        m_selector->setObjectName(QStringLiteral("selectorVertical"));
        viewDidLoad();
    }
    setGeometry(rect);
}

void UICplb2ViewController::viewDidLoad() {
    if (!m_selector) return;
    m_selector->setAttribute(Qt::WA_TranslucentBackground);
    // Source and delegate are set before loadData, so the selector has somewhere to ask for its
    // rows.
    m_selector->setDataSource(this);
    m_selector->setDelegate(this);
    m_selector->setShouldBeTransparent(true);
    m_selector->setHorizontalScrolling(false);
    m_selector->setDebugEnabled(false);
    m_selector->loadData();
    m_selector->show();
}

int UICplb2ViewController::numberOfRowsInSelector(VynValueSelectorView&) {
    return static_cast<int>(topCategories().size());
}

std::unique_ptr<QWidget> UICplb2ViewController::viewForRowAtIndex(VynValueSelectorView&, int index) {
    const auto categories = topCategories();
    auto view = std::make_unique<ImageView>(ResourceImage::load(QString::fromLatin1(kRowImage)));
    view->setGeometry(0, 0, 55, kRowHeight);
    auto* name = new FitLabel(view.get());
    name->setObjectName(QStringLiteral("cplbName"));
    name->setGeometry(17, 0, 20, kRowHeight);
    // A bad index or a category without a record gives a blank row instead of a null access.
    const CplbTreePtr node = index >= 0 && index < categories.size() ? categories.at(index) : nullptr;
    // The narrow label writes the name one character a line, top to bottom
    // (at most 15 lines).
    const QString text = node && node->cplb ? node->cplb->m_strCtname : QString();
    QStringList chars;
    for (const QChar c : text.left(15)) chars << QString(c);
    name->setText(chars.join(QLatin1Char('\n')));
    // Plain text keeps a name containing markup characters from being read as rich text.
    name->setTextFormat(Qt::PlainText);
    name->setFont(PlatformFont::system(16));
    name->setAlignment(Qt::AlignCenter);
    name->setStyleSheet(QStringLiteral("QLabel { color: white; background: transparent; }"));
    return view;
}

QRect UICplb2ViewController::rectForSelectionInSelector(VynValueSelectorView& selector) {
    // Centres the band: for a height of 400, 200 - 56 puts its top at 144.
    return QRect(0, selector.height() / 2 - kRowHeight / 2, kBandWidth, kRowHeight);
}

void UICplb2ViewController::didSelectRowAtIndex(VynValueSelectorView&, int index) {
    const auto categories = topCategories();
    if (index < 0 || index >= categories.size() || !categories.at(index)->cplb) return;
    const QString id = categories.at(index)->cplb->m_strUid;
    const QString name = categories.at(index)->cplb->m_strCtname;
    // Id, name and form are captured now, so a later change of list or delegate does not alter
    // this report.
    QPointer<QObject> form = m_delegate;
    // Dropped with the picker (the timer's context) or the form.
    QTimer::singleShot(kReportDelayMs, this, [form, id, name] {
        if (auto* target = dynamic_cast<VirtualForm*>(form.data())) target->selectCplbOk(id, name);
    });
}

void UICplb2ViewController::scrollToSelect(const QString& cplbId) {
    if (!m_selector) return;
    // Searches the same list the rows are built from, so the position found is the row number.
    const auto categories = topCategories();
    int row = 0;
    while (row < categories.size() && !(categories.at(row)->cplb && categories.at(row)->cplb->m_strUid == cplbId)) ++row;
    m_selector->scrollToUseRow(row);
}
