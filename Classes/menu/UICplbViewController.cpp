/*
 * Draws the categories as a column of picture buttons and turns a tap into a section and row for
 * the menu screen. The table callbacks take a fresh CplbListShape from the current database at
 * each call, while the open flags and the tag of the marked button are kept here between reloads.
 * A press on a category goes through didSelectRow, which stores the choice, moves the one marker
 * onto the button and then calls the menu screen. A tap on a header changes open flags and reloads
 * sections, and leaves the choice as it was.
 */
#include "UICplbViewController.h"

#include "FitLabel.h"
#include "ImageButton.h"
#include "ImageView.h"
#include "NSCaipDBClass.h"
#include "NSServer.h"
#include "ResourceImage.h"
#include "TableView.h"
#include "TableViewCell.h"
#include "UISelectCaipViewController.h"
#include "ViewProps.h"

#include <QLabel>
#include <QTimer>

namespace {

// The size goes to setPixelSize, so `pt` counts pixels. The label lets mouse events through,
// because it covers the button that has to receive them.
QLabel* nameLabel(QWidget* parent, const QString& text, int w, int h, int pt) {
    auto* l = new FitLabel(text, parent);
    l->setGeometry(0, 0, w, h);
    QFont f = l->font();
    f.setPixelSize(pt);
    f.setBold(true);
    l->setFont(f);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, QColor(81, 88, 88));
    l->setPalette(pal);
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    return l;
}

} // namespace

UICplbViewController::UICplbViewController(QWidget* parent) : QWidget(parent), m_table(new TableView(this)) {
    setObjectName(QStringLiteral("UICplbViewController"));
    m_table->setObjectName(QStringLiteral("cplbTable"));
    m_table->setSeparatorStyle(TableView::SeparatorStyle::None);
    m_table->setRowHeight(kRowHeight);
    m_imageDown = ResourceImage::load(ResourceImage::interfaceName(45));
    m_imageDown2 = ResourceImage::load(ResourceImage::interfaceName(61));
    m_imageDown3 = ResourceImage::load(ResourceImage::interfaceName(62));
    ensureMarker();
    m_table->setDataSource(this);
}

// The marker and its label have no parent until flashSelect gives them one, so they are deleted by
// hand. If a button took them along when it was destroyed, the QPointers are null and the deletes
// do nothing.
UICplbViewController::~UICplbViewController() {
    m_table->setDataSource(nullptr);
    delete m_selectImageView.data();
    delete m_selectLabel.data();
}

// Both widgets are made without a parent and stay unseen until flashSelect places them. The two
// pointers are tested separately, so a surviving one is kept.
void UICplbViewController::ensureMarker() {
    if (!m_selectImageView) {
        m_selectImageView = new ImageView(ResourceImage::load(ResourceImage::interfaceName(60)));
        m_selectImageView->setObjectName(QStringLiteral("selectImageView"));
        m_selectImageView->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    if (!m_selectLabel) {
        m_selectLabel = new FitLabel;
        m_selectLabel->setObjectName(QStringLiteral("selectLabel"));
        QFont f = m_selectLabel->font();
        f.setPixelSize(15);
        f.setBold(true);
        m_selectLabel->setFont(f);
        QPalette pal = m_selectLabel->palette();
        pal.setColor(QPalette::WindowText, QColor::fromRgbF(0.3244f, 0.3822f, 0.5289f));
        m_selectLabel->setPalette(pal);
        m_selectLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        m_selectLabel->setWordWrap(true);
        m_selectLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
}

void UICplbViewController::resizeEvent(QResizeEvent*) { m_table->setGeometry(rect()); }

// Without a database the shape is that of an empty one-level menu.
CplbListShape UICplbViewController::shape() const {
    auto db = NSServer::getCaipDB();
    return CplbListShape(db ? db->rootCplbTrees : QList<CplbTreePtr>{}, db ? db->isOneLevel : true,
                         NSServer::getUseCplbTree());
}

void UICplbViewController::reloadData() { m_table->reloadData(); }

// The open flags are filled once, with 0 for closed, so a later reload keeps the section the user
// opened. Without headers the list is not filled, and value() then answers 0 for a section it does
// not hold.
int UICplbViewController::numberOfSections(TableView&) {
    const CplbListShape s = shape();
    if (s.hasHeaders() && m_sectionsOpen.isEmpty())
        for (int i = 0; i < s.sectionCount(); ++i) m_sectionsOpen << 0;
    return s.sectionCount();
}

int UICplbViewController::numberOfRows(TableView&, int section) {
    return shape().rowCount(section, m_sectionsOpen.value(section) == 1);
}

std::unique_ptr<TableViewCell> UICplbViewController::cellForRow(TableView&, const IndexPath& path) {
    auto cell = std::make_unique<TableViewCell>();
    const CplbTreePtr node = shape().nodeAt(path.section, path.row);
    const QString name = node && node->cplb ? node->cplb->m_strCtname : QString();
    auto* button = new ImageButton(cell->contentView());
    // The tag packs section and row into one number; didSelectRow unpacks it with sectionOfTag and
    // rowOfTag.
    const int tag = CplbListShape::tagFor(path.section, path.row);
    button->setObjectName(QStringLiteral("cplb_%1").arg(tag));
    button->setGeometry(0, 0, 120, kRowHeight);
    ViewProps::setTag(button, tag);
    button->setBackgroundImage(m_imageDown3);
    QLabel* label = nameLabel(button, QStringLiteral("      ") + name, 120, kRowHeight, 15);
    button->setText(QString());
    // The label draws the name, so the button's own text stays empty. The property keeps the same
    // indented text for flashSelect, whose marker label lies exactly over this one.
    button->setProperty("title", label->text());
    connect(button, &QAbstractButton::pressed, this, [this, button] { didSelectRow(button); });
    // A reload makes new buttons, so the marker is put back on the one whose tag matches. The
    // stored tag starts at 0, which marks a cell with tag 0 before any tap.
    if (m_selectButtontag == tag) flashSelect(button);
    return cell;
}

int UICplbViewController::heightForHeader(TableView&, int) { return shape().hasHeaders() ? kRowHeight : 0; }

std::unique_ptr<QWidget> UICplbViewController::viewForHeader(TableView&, int section) {
    const CplbListShape s = shape();
    if (!s.hasHeaders()) return nullptr;
    const CplbTreePtr top = s.sectionNode(section);
    auto header = std::make_unique<ImageButton>();
    header->setObjectName(QStringLiteral("section_%1").arg(section));
    header->resize(150, 45);
    ViewProps::setTag(header.get(), section);
    header->setBackgroundImage(m_sectionsOpen.value(section) == 1 ? m_imageDown2 : m_imageDown);
    nameLabel(header.get(), QStringLiteral("    ") + (top && top->cplb ? top->cplb->m_strCtname : QString()), 150,
              45, 18);
    // The table rebuilds its headers: act once the tap is over.
    connect(header.get(), &QAbstractButton::clicked, this,
            [this, section] { QTimer::singleShot(0, this, [this, section] { onSection(section); }); });
    return header;
}

// isVisible() is false while any ancestor is hidden, so a button in a hidden cell or screen is
// passed over.
ImageButton* UICplbViewController::buttonWithTag(int tag) const {
    for (ImageButton* b : m_table->findChildren<ImageButton*>())
        if (b->objectName() == QStringLiteral("cplb_%1").arg(tag) && b->isVisible()) return b;
    return nullptr;
}

ImageButton* UICplbViewController::markedButton() const {
    return m_selectImageView ? qobject_cast<ImageButton*>(m_selectImageView->parentWidget()) : nullptr;
}

// Giving a widget a new parent hides it, so both need show() again. The label is raised after the
// picture, or the picture would cover the text.
void UICplbViewController::flashSelect(ImageButton* button) {
    if (!button) return;
    ensureMarker();
    m_selectButtontag = ViewProps::tag(button);
    m_selectImageView->setParent(button);
    m_selectImageView->setGeometry(0, 0, 120, kRowHeight);
    m_selectLabel->setParent(button);
    m_selectLabel->setGeometry(0, 0, 120, kRowHeight);
    m_selectLabel->setText(button->property("title").toString());
    m_selectImageView->show();
    m_selectLabel->show();
    m_selectImageView->raise();
    m_selectLabel->raise();
}

// Asking the menu screen also empties its search label and takes the keys from its search field.
bool UICplbViewController::isSubViewShow(bool show) const {
    return m_selectCaip && !show && m_selectCaip->isSubViewShow(false);
}

// Refused while the menu screen has no category or has canTouch off, as during a category change.
// The counts are set before changeCplbFlash(), which reads them to find the category.
void UICplbViewController::didSelectRow(ImageButton* button) {
    if (!button || !m_selectCaip || !m_selectCaip->nowCplb() || !m_selectCaip->canTouch || isSubViewShow(false))
        return;
    const int tag = ViewProps::tag(button);
    supCplbCount = CplbListShape::sectionOfTag(tag);
    subCplbCount = CplbListShape::rowOfTag(tag);
    flashSelect(button);
    m_selectCaip->changeCplbFlash();
}

// With flags 0,1,0 a tap on section 0 first closes section 1 and reloads sections 1 and 2, then
// sets the flags to 1,0,0. A tap on the open section closes it. An index out of range closes what
// is open and opens nothing.
void UICplbViewController::onSection(int section) {
    for (int i = 0; i < m_sectionsOpen.size(); ++i) {
        if (i == section) continue;
        if (m_sectionsOpen[i] == 1) m_sectionsOpen[i] = 0;
        m_table->reloadSection(i, TableView::RowAnimation::None);
    }
    if (section < 0 || section >= m_sectionsOpen.size()) return;
    m_sectionsOpen[section] = m_sectionsOpen[section] == 1 ? 0 : 1;
    m_table->reloadSection(section, TableView::RowAnimation::Fade);
}
