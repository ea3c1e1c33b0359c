/*
 * Shows one level of a tree on a page of buttons and lets the user pick, mark or search its
 * entries. FlashSelectBtn() fills the buttons with the children of m_parentValue, and each
 * button's tag holds the index that SelBtn() acts on. A typed text makes FlashSeachBtn() put
 * results from a separate flat tree on the same buttons; while m_searchTreeValue exists, taps go
 * to SelBtnSearch(), which uses m_searchSource to find the entry in the owner's tree.
 * textFieldShouldReturn() ends the search and restores the page. The outcome stays in m_posValue,
 * m_writeTextValue and the tree's marks until m_upViewController is told.
 */
#include "UISelectViewController.h"

#include "Animator.h"
#include "DeskStates.h"
#include "DialogTags.h"
#include "FitLabel.h"
#include "ImageView.h"
#include "NSATreeClass.h"
#include "LanguageText.h"
#include "NSSelectDlg.h"
#include "PinyinFirstLetter.h"
#include "PlatformFont.h"
#include "ResourceImage.h"
#include "ScreenSize.h"
#include "TextUtil.h"
#include "ViewProps.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QTimer>

namespace {

const QRect kSelectTitleFrame(20, 6, 468, 30);
const QRect kChoiceFrame(29, 46, 450, 32);
const QRectF kWriteFrame(94, 302, 59, 44);
const QRectF kUpFrame(174, 302, 59, 44);
const QRectF kPrevFrame(254, 302, 59, 44);
const QRectF kNextFrame(335, 302, 59, 44);
const QRectF kSelectOkFrame(415, 302, 59, 44);
constexpr int kSearchDelayMs = 100;

// Rows of five: k = 7 is column 2 of row 1, at x 29 + 183 = 212 and y 85 + 55 = 140.
QRectF entryFrame(int k) { return QRectF(29 + 91.5 * (k % 5), 85 + 55 * (k / 5), 80, 47); }

// 15 may shrink to the least size (11), where an open table's tile holds
// its name, its guests and an amount up to "999999.99元" on three lines.
QFont entryFont() { return PlatformFont::system(15); }

// A larger amount, up to the thirteen whole digits a bill holds, still shows
// whole: smaller, and broken after a group of thousands ("9,999,999," over
// "999,999.99元") when one line cannot hold it.
constexpr int kEntryAmountLeastPixelSize = 8;

// The lines a button's caption wraps to (VirtualButton).
constexpr int kEntryCaptionLines = 3;

struct EntryText {
    QString text;
    int lines = 0; // 0: as the caption wraps it
    int least = 0; // 0: the caption's own least size
};

// The lines of an entry whose second line ends in an amount ("2人 1234567.89元",
// "¥1234567.89"), at the largest size that shows it whole; the plain text
// when it fits at the usual sizes or holds no amount.
EntryText entryText(const QString& name, const QString& second, const QRect& box) {
    const QFont font = entryFont();
    const QString plain = second.isEmpty() ? name : name + QLatin1Char('\n') + second;
    if (second.isEmpty() || !TextFit::fit(plain, font, box, Qt::AlignCenter, kEntryCaptionLines).cut) return {plain};
    // The groups are prefix, whole digits, decimals and unit: "¥1234567.89" gives "¥", "1234567",
    // ".89" and an empty unit. A word with a second run of digits, such as "12/34", does not match
    // and the plain text is kept.
    static const QRegularExpression amount(QStringLiteral("^(\\D*?)(\\d+)(\\.\\d+)?(\\D*)$"));
    QStringList words = second.split(QLatin1Char(' '));
    const QRegularExpressionMatch m = amount.match(words.takeLast());
    // Fewer than four whole digits make a single group, which offers no place to break.
    if (!m.hasMatch() || m.captured(2).size() < 4) return {plain};
    const QString head = words.join(QLatin1Char(' '));
    // The whole digits in groups of three; the first group takes the sign,
    // the last the cents and the unit.
    const QString whole = m.captured(2);
    QStringList groups;
    // Cut from the right, so the short group comes first: "1234567" gives 567, then 234, then 1,
    // each put in front of the last.
    for (qsizetype end = whole.size(); end > 0; end -= 3) {
        const qsizetype start = qMax<qsizetype>(0, end - 3);
        groups.prepend(whole.mid(start, end - start));
    }
    groups.first().prepend(m.captured(1));
    groups.last() += m.captured(3) + m.captured(4);

    QList<QStringList> candidates{{name, second}};
    if (!head.isEmpty()) candidates.append({name, head, m.captured(0)});
    // Tries each break between groups: "¥1", "234", "567.89" gives "¥1," over "234,567.89" and
    // then "¥1,234," over "567.89".
    for (qsizetype cut = 1; cut < groups.size(); ++cut) {
        const QString first = groups.mid(0, cut).join(QLatin1Char(',')) + QLatin1Char(',');
        const QString rest = groups.mid(cut).join(QLatin1Char(','));
        // The guests keep a line of their own: "3人 1,234," over "567.89元" misreads.
        if (head.isEmpty()) candidates.append({name, first, rest});
        else candidates.append({name, head, first, rest});
    }
    // The largest size; at the same size the narrowest (the evenest break).
    EntryText best{plain};
    int bestSize = 0;
    int bestWidth = 0;
    for (const QStringList& lines : candidates) {
        // The address test below finds the first candidate, which works only because the loop
        // variable is a reference. The others may use exactly as many lines as they list, up to
        // four.
        const QString text = lines.join(QLatin1Char('\n'));
        // The plain text may wrap its words as the caption does.
        const int maxLines = &lines == &candidates.first() ? kEntryCaptionLines : int(lines.size());
        const TextFit::Fitted f = TextFit::fit(text, font, box, Qt::AlignCenter, maxLines, kEntryAmountLeastPixelSize);
        if (f.cut) continue;
        const int size = f.font.pixelSize();
        int width = 0;
        for (const TextFit::Line& l : f.lines) width = qMax(width, l.rect.width());
        if (size > bestSize || (size == bestSize && width < bestWidth)) {
            best = {text, maxLines, kEntryAmountLeastPixelSize};
            bestSize = size;
            bestWidth = width;
        }
    }
    return best;
}

// The initials of a name: the pinyin initial of each character in turn.
QString initialsOf(const QString& name) {
    // One letter per UTF-16 unit. FlashSeachBtn() looks here for a lower-cased text, so a capital
    // letter in this string would not be found.
    QString out;
    out.reserve(name.size());
    for (QChar c : name) out += QLatin1Char(pinyinFirstLetter(c.unicode()));
    return out;
}

// Children per entry (the root's own parent index does not count).
QList<int> childCounts(const NSATreeClass& tree) {
    // One pass over the parent indices: in a tree of length 4 whose entries 1 to 3 have the
    // parents 0, 0 and 1, the counts are 2, 1, 0, 0. Parents outside the tree are ignored.
    QList<int> counts(tree.m_length, 0);
    for (int k = 1; k < tree.m_length && k < tree.m_pid.size(); ++k) {
        const int p = tree.m_pid[k];
        if (p >= 0 && p < counts.size()) ++counts[p];
    }
    return counts;
}

} // namespace

UISelectViewController::UISelectViewController(QWidget* parent) : TouchView(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    resize(kWidth, kHeight);
}

UISelectViewController::~UISelectViewController() = default;

UISelectViewController* UISelectViewController::openTastes(QWidget* host, NSSelectDlg* owner,
                                                          const NSATreeClass& tastes, const QString& dishName,
                                                          int fadeMs) {
    // The dialog works on a tree of its own, filled by copy(), and the marks are set there.
    auto tree = std::make_shared<NSATreeClass>();
    tree->copy(tastes);
    auto* dlg = new UISelectViewController(host);
    dlg->setObjectName(QStringLiteral("selectController"));
    dlg->setUpViewController(owner);
    dlg->setM_tree(std::move(tree));
    dlg->setM_bmulti(true);
    dlg->setM_tag(SelectTag::kTastes);
    // Loading reads the multi flag and the tag, so both are set above; the title label exists only
    // from here on. show() would load too, and its call then finds the work done.
    dlg->loadView();
    dlg->m_title()->setText(TextUtil::formatArgs(langText("caipf6"), dishName));
    ViewProps::setAlpha(dlg, 0.0);
    dlg->show();
    dlg->raise();
    Animator::animate(QString(), fadeMs, {Animator::alpha(dlg, 1.0)});
    return dlg;
}

VirtualButton* UISelectViewController::m_bt(int k) const {
    return k >= 0 && k < kPageSize ? m_btKeys[k].get() : nullptr;
}

bool UISelectViewController::hasWriteButton() const {
    // Decides both the background image and whether the write key exists, so the tag must be final
    // before loading.
    return m_tagValue == SelectTag::kTastes || m_tagValue == SelectTag::kWaiter || m_tagValue == SelectTag::kOpenDesk;
}

void UISelectViewController::showEvent(QShowEvent* e) {
    loadView();
    TouchView::showEvent(e);
}

void UISelectViewController::loadView() {
    if (m_loaded) return;
    // Has to precede viewDidLoad(): FlashSelectBtn() does nothing while m_loaded is false, and the
    // first page would stay blank.
    m_loaded = true;
    viewDidLoad();
}

void UISelectViewController::viewDidLoad() {
    shouldAutorotateToInterfaceOrientation(0);
    showInterface();
}

bool UISelectViewController::shouldAutorotateToInterfaceOrientation(int) {
    setGeometry((s_width - kWidth) / 2, (s_height - kHeight) / 2 - 30, kWidth, kHeight);
    return true;
}

void UISelectViewController::showInterface() {
    m_imBack = new ImageView(this);
    m_imBack->setGeometry(0, 0, kWidth, kHeight);
    const QString backName = ResourceImage::interfaceName(hasWriteButton() ? 13 : 14);
    if (ResourceImage::exists(backName)) m_imBack->setImage(ResourceImage::load(backName));
    m_imBack->show();

    m_titleLabel = new FitLabel(this);
    m_titleLabel->setGeometry(kSelectTitleFrame);
    m_titleLabel->setAlignment(Qt::AlignCenter);
    m_titleLabel->setFont(PlatformFont::boldSystem(19));
    m_titleLabel->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    ViewProps::setUserInteractionEnabled(m_titleLabel, false);
    m_titleLabel->show();

    m_editstrLabel = new FitLabel(this);
    m_editstrLabel->setGeometry(kChoiceFrame.adjusted(10, 0, -10, 0));
    m_editstrLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_editstrLabel->setFont(PlatformFont::system(17));
    m_editstrLabel->setStyleSheet(QStringLiteral("color: #3a2418; background: transparent;"));
    ViewProps::setUserInteractionEnabled(m_editstrLabel, false);
    m_editstrLabel->show();

    const QString pressed = ResourceImage::interfaceName(7);
    const QFont keyFont = PlatformFont::boldSystem(19);
    auto key = [&](const QRectF& frame, const QString& caption) {
        auto b = std::make_unique<VirtualButton>();
        b->create(this, frame, QString(), pressed);
        b->setText(caption, QColor(Qt::white), keyFont, this);
        return b;
    };
    if (hasWriteButton()) m_btWriteKey = key(kWriteFrame, langText("write"));
    for (int k = 0; k < kPageSize; ++k) {
        m_btKeys[k] = std::make_unique<VirtualButton>();
        m_btKeys[k]->create(this, entryFrame(k), QString(), QString());
    }
    m_btUpKey = key(kUpFrame, langText("onback"));
    m_btPrevKey = key(kPrevFrame, langText("lastpage2"));
    m_btNextKey = key(kNextFrame, langText("nextpage2"));
    m_btOKKey = key(kSelectOkFrame, langText("onok"));

    computeMaxPage();
    FlashSelectBtn();

    QString choice;
    if (m_bmultiValue) choice += markedNames();
    choice += QStringLiteral(" ") + m_writeTextValue;
    setChoice(choice);
}

void UISelectViewController::computeMaxPage() {
    const int n = m_treeValue ? m_treeValue->GetChildNumber(m_parentValue) : 0;
    // The index of the last page, counted from 0: a full page of children gives 0, one more gives
    // 1. No children give -1, so OnButtonNext() does not advance.
    m_maxpageValue = n % kPageSize == 0 ? n / kPageSize - 1 : n / kPageSize;
}

QString UISelectViewController::markedNames() const {
    QString names;
    if (!m_treeValue) return names;
    const NSATreeClass& t = *m_treeValue;
    // Only 1 counts as marked; 0 and -1 both mean unmarked. The names are joined without a
    // separator, and the root at index 0 is passed over.
    for (int k = 1; k < t.m_length; ++k)
        if (t.m_uint[k] == 1) names += t.m_name[k];
    return names;
}

void UISelectViewController::setChoice(const QString& text) {
    m_choiceText = text;
    if (!m_editstrLabel) return;
    const QFontMetrics fm(m_editstrLabel->font());
    // m_choiceText keeps the whole text; the label drops the beginning when it is too long, so the
    // end, where the written text stands, stays readable.
    m_editstrLabel->setText(fm.elidedText(text, Qt::ElideLeft, m_editstrLabel->width()));
}

void UISelectViewController::setEntryText(int b, const QString& name, const QString& second, bool marked) {
    const QString text = marked ? QStringLiteral("* %1 *").arg(name) : name;
    VirtualButton* bt = m_btKeys[b].get();
    // A second line only when there is one, so single-line entries sit in the middle.
    const EntryText shown = entryText(text, second, QRect(QPoint(), bt->location().toRect().size()));
    bt->setText(shown.text, QColor(Qt::black), entryFont(), this);
    if (auto* label = qobject_cast<FitLabel*>(bt->ladel())) {
        if (shown.lines > 0) label->setMaxLines(shown.lines);
        if (shown.least > 0) label->setLeastPixelSize(shown.least);
    }
}

void UISelectViewController::fillButton(int b, const NSATreeClass& tree, int k, bool fixedOfflineTexts) {
    VirtualButton* bt = m_btKeys[b].get();
    const QString state = tree.m_state[k];
    const bool offline = fixedOfflineTexts
                             ? (state == DeskState::kOffline || state == DeskState::kNewOffline)
                             : (state == langText("outnew") || state == langText("createnew"));
    // An unset optional and an empty string differ: the first leaves the button's image alone, the
    // second sets the button to no image.
    std::optional<QString> image;
    if (state == DeskState::kFree || state.isEmpty() || offline)
        image = QString();
    else if (state == DeskState::kOpen)
        image = QStringLiteral("1-18.png");
    else if (state == DeskState::kOther || state == DeskState::kReserved)
        image = QStringLiteral("1-19.png");
    else if (state == DeskState::kReservedWithDishes)
        image = QStringLiteral("1-20.png");
    // Any other state keeps the image the button had.
    if (image) {
        bt->setUpImageView(*image);
        bt->setDownImageView(QString());
        bt->showButtonUp(this);
    }
    setEntryText(b, tree.m_name[k], tree.m_str2[k], m_bmultiValue && tree.m_uint[k] == 1);
    // The label lies above the image (a new image view goes on top).
    if (bt->ladel()) bt->ladel()->raise();
    // The tag is an index into the tree passed in: the owner's tree on a page, the result tree
    // during a search. That is why a tap must reach the handler that matches what the buttons
    // show.
    bt->setM_tag(k);
}

void UISelectViewController::emptyButton(int b) {
    VirtualButton* bt = m_btKeys[b].get();
    // SelBtn() reads 0 as a jump to the top level, while SelBtnSearch() ignores it.
    bt->setM_tag(0);
    bt->setUpImageView(QString());
    bt->showButtonUp(this);
    bt->removeText();
}

bool UISelectViewController::FlashSelectBtn() {
    if (!m_treeValue || !m_loaded) return false;
    const NSATreeClass& t = *m_treeValue;
    // Children are found in index order, and those of earlier pages are counted off first: page 2
    // passes over 2 * kPageSize matches.
    int skip = m_pageValue * kPageSize;
    int b = 0;
    for (int k = 1; k < t.m_length && b < kPageSize; ++k) {
        if (t.m_pid[k] != m_parentValue) continue;
        if (skip > 0) {
            --skip;
            continue;
        }
        fillButton(b++, t, k, false);
    }
    for (; b < kPageSize; ++b) emptyButton(b);
    return true;
}

bool UISelectViewController::FlashSeachBtn() {
    m_isSearchSel = false;
    // The search runs from a delayed timer, so the field may already be closed; the text then
    // counts as empty and the page stays untouched.
    const QString typed = m_writerField ? m_writerField->text() : QString();
    if (typed.isEmpty() || !m_treeValue || !m_loaded) return false;

    const NSATreeClass& t = *m_treeValue;
    const QString lowered = typed.toLower();
    const QList<int> children = childCounts(t);
    auto results = std::make_unique<NSATreeClass>();
    // The leading 0 stands for the result tree's root, so result r and source[r] belong together.
    // This relies on AddChild() handing out consecutive indices from 1.
    QList<int> source{0};
    for (int k = 0; k < t.m_length; ++k) {
        // A tap on an entry with children opens it rather than choosing it, so only leaves are
        // searched.
        if (children[k] > 0) continue;
        const QString& name = t.m_name[k];
        if (!name.contains(typed) && !initialsOf(name).contains(lowered)) continue;
        const int r = results->AddChild(0, t.m_code[k], name, t.m_state[k]);
        results->m_str2[r] = t.m_str2[k];
        results->m_uint[r] = t.m_uint[k];
        source << k;
    }
    m_searchTreeValue = std::move(results);
    m_searchSource = source;

    const NSATreeClass& found = *m_searchTreeValue;
    int b = 0;
    for (int r = 0; r < found.m_length && b < kPageSize; ++r) {
        if (found.m_name[r].isEmpty()) continue;
        fillButton(b++, found, r, true);
    }
    for (; b < kPageSize; ++b) emptyButton(b);
    return true;
}

bool UISelectViewController::SelBtn(int n) {
    if (n < 1 || n > kPageSize || !m_treeValue || !m_loaded) return true;
    NSATreeClass& t = *m_treeValue;
    const int k = m_btKeys[n - 1]->m_tag();
    if (k <= 0 || k >= t.m_length || t.GetChildNumber(k) > 0) {
        // An emptied button carries 0: it shows the top level.
        m_parentValue = k > 0 && k < t.m_length ? k : 0;
        m_pageValue = 0;
        computeMaxPage();
        FlashSelectBtn();
        return true;
    }
    m_posValue = k;
    if (m_bmultiValue) {
        const bool marked = t.m_uint[k] != 1;
        // Taking a mark off writes -1, not 0; the readers here test for 1 alone.
        t.m_uint[k] = marked ? 1 : -1;
        setEntryText(n - 1, t.m_name[k], t.m_str2[k], marked);
        setChoice(markedNames() + QStringLiteral(" ") + m_writeTextValue);
    } else if (m_tagValue == SelectTag::kOpenDesk) {
        setChoice(t.m_name[k]);
    } else {
        // Read before the loop clears the marks; afterwards it would always see 0, and a second
        // tap could not take the mark off.
        const int mark = t.m_uint[k] == 1 ? 0 : 1;
        for (int j = 0; j < t.m_length; ++j) t.m_uint[j] = 0;
        t.m_uint[k] = mark;
        setChoice(t.m_name[k]);
    }
    return true;
}

bool UISelectViewController::SelBtnSearch(int n) {
    if (n < 1 || n > kPageSize || !m_treeValue || !m_searchTreeValue) return true;
    m_isSearchSel = true;
    NSATreeClass& t = *m_treeValue;
    NSATreeClass& found = *m_searchTreeValue;
    const int r = m_btKeys[n - 1]->m_tag();
    // An emptied button stands for no entry.
    if (r <= 0 || r >= found.m_length || r >= m_searchSource.size()) return true;
    // The answer is the tapped entry itself, as an index of the owner's tree:
    // a result's code may be empty or shared, so it cannot be matched back.
    const int k = m_searchSource[r];
    if (k <= 0 || k >= t.m_length) return true;
    const QString code = found.m_code[r];
    m_posValue = k;
    // Entries that share a code count as one, so a thing listed under two groups is marked in
    // both. An empty code matches nothing but the tapped entry.
    auto sameEntry = [&](int j) { return j == k || (!code.isEmpty() && t.m_code[j] == code); };

    if (!m_bmultiValue) {
        if (m_tagValue != SelectTag::kOpenDesk)
            for (int j = 0; j < t.m_length; ++j) t.m_uint[j] = sameEntry(j) && j > 0 ? 1 : 0;
        // An empty field keeps the search words from being stored as written text. The call below
        // destroys the result tree, so found must not be used after it; k and t stay valid.
        // setChoice() comes last because that call sets a choice of its own.
        if (m_writerField) m_writerField->clear();
        textFieldShouldReturn(m_writerField);
        setChoice(t.m_name[k]);
        return true;
    }

    const bool marked = found.m_uint[r] != 1;
    // With several choices the search stays open, so the mark goes into the result tree for later
    // taps and into the owner's tree, from which markedNames() reads.
    found.m_uint[r] = marked ? 1 : -1;
    setEntryText(n - 1, found.m_name[r], found.m_str2[r], marked);
    for (int j = 1; j < t.m_length; ++j) {
        if (!sameEntry(j)) continue;
        t.m_uint[j] = t.m_uint[j] == 1 ? -1 : 1;
        setEntryText(n - 1, t.m_name[j], t.m_str2[j], t.m_uint[j] == 1);
    }
    return true;
}

void UISelectViewController::OnButtonNext() {
    // The buttons of a search show results, not a page: end the search
    // first so a later tap is read against the page it shows.
    if (m_searchTreeValue) textFieldShouldReturn(m_writerField);
    if (m_pageValue < m_maxpageValue) {
        ++m_pageValue;
        FlashSelectBtn();
    }
}

void UISelectViewController::OnButtonPrev() {
    if (m_searchTreeValue) textFieldShouldReturn(m_writerField);
    if (m_pageValue > 0) {
        --m_pageValue;
        FlashSelectBtn();
    }
}

void UISelectViewController::OnButtonUp() {
    // The key steps back one stage at a time: out of a search, then up a level, and from the top
    // level out of the dialog through the owner. The owner may be removing the dialog, so nothing
    // follows that call.
    if (m_searchTreeValue) {
        textFieldShouldReturn(m_writerField);
        return;
    }
    if (m_parentValue < 1 || !m_treeValue) {
        if (m_upViewController) m_upViewController->SelectDlgCancel();
        return;
    }
    const NSATreeClass& t = *m_treeValue;
    m_parentValue = m_parentValue < t.m_length ? t.m_pid[m_parentValue] : 0;
    m_pageValue = 0;
    computeMaxPage();
    FlashSelectBtn();
}

void UISelectViewController::OnButtonOK() {
    // Results are showing but none was tapped, so the typed words themselves are the answer. After
    // a tap they were only search words and are not stored.
    if (!m_isSearchSel && m_searchTreeValue && m_writerField && !m_writerField->text().isEmpty())
        m_writeTextValue = m_writerField->text();
    if (m_upViewController) m_upViewController->SelectDlgOk();
}

void UISelectViewController::BeginWrite() {
    if (!m_bmultiValue) m_posValue = 0;
    if (m_writerField) {
        textFieldShouldReturn(nullptr);
        return;
    }
    setChoice(QString());
    auto* field = new QLineEdit(this);
    field->setGeometry(kChoiceFrame);
    field->setFont(PlatformFont::system(17));
    field->setTextMargins(6, 0, 6, 0);
    field->setPlaceholderText(langText("writer"));
    field->setClearButtonEnabled(true);
    field->setStyleSheet(QStringLiteral(
        "QLineEdit { color: #3a2418; background: white; border: 2px solid #c0703f; border-radius: 7px; }"));
    // setText() does not emit textEdited, so the earlier text starts no search; only the user's
    // own edits do.
    if (!m_writeTextValue.isEmpty()) field->setText(m_writeTextValue);
    // Each change searches a moment later, with the text the field holds then.
    connect(field, &QLineEdit::textEdited, this, [this] {
        ++m_pendingSearches;
        // Passing this as the context drops the timer if the dialog is deleted in the meantime.
        // Quick typing starts several timers; m_pendingSearches counts those still to run.
        QTimer::singleShot(kSearchDelayMs, this, [this] {
            --m_pendingSearches;
            FlashSeachBtn();
        });
    });
    connect(field, &QLineEdit::returnPressed, this, [this] { textFieldShouldReturn(m_writerField); });
    m_writerField = field;
    field->show();
    field->setFocus();
}

bool UISelectViewController::textFieldShouldReturn(QLineEdit*) {
    // After a tap on a result the words served the search only, so they are cleared before the
    // text is stored below.
    if (m_isSearchSel && m_searchTreeValue && m_writerField) m_writerField->clear();
    m_searchTreeValue.reset();
    m_searchSource.clear();
    if (QLineEdit* field = m_writerField) {
        field->clearFocus();
        m_writeTextValue = field->text();
        // The field may be the sender of the signal that brought us here.
        field->hide();
        field->deleteLater();
        m_writerField = nullptr;
    }
    if (m_bmultiValue)
        setChoice(markedNames() + QStringLiteral(" ") + m_writeTextValue);
    else if (m_tagValue == SelectTag::kOpenDesk)
        setChoice(m_writeTextValue);
    else
        setChoice(markedNames());
    // After a search the buttons still carry tags of the result tree that is now gone, so they
    // must be refilled before SelBtn() gets a tap.
    FlashSelectBtn();
    return true;
}

QList<VirtualButton*> UISelectViewController::bottomButtons() const {
    // These are null until showInterface() has run, so callers have to come after loading.
    QList<VirtualButton*> keys{m_btUpKey.get(), m_btPrevKey.get(), m_btNextKey.get(), m_btOKKey.get()};
    if (m_btWriteKey) keys << m_btWriteKey.get();
    return keys;
}

void UISelectViewController::touchesBegan(const QPointF& pos, int tapCount) {
    TouchView::touchesBegan(pos, tapCount);
    if (!m_loaded) return;
    for (auto& b : m_btKeys)
        if (b->onButtonDown(pos, this)) return;
    for (VirtualButton* b : bottomButtons())
        if (b->onButtonDown(pos, this)) return;
}

void UISelectViewController::touchesEnded(const QPointF& pos, int tapCount) {
    TouchView::touchesEnded(pos, tapCount);
    if (!m_loaded) return;
    // While the field is open without results, a touch only closes it and keeps the text; it does
    // not also press a key.
    if (m_writerField && !m_searchTreeValue) {
        textFieldShouldReturn(m_writerField);
        return;
    }
    for (int i = 0; i < kPageSize; ++i) {
        if (!m_btKeys[i]->onButtonUp(pos, this)) continue;
        if (m_searchTreeValue)
            SelBtnSearch(i + 1);
        else
            SelBtn(i + 1);
        return;
    }
    if (m_btUpKey->onButtonUp(pos, this)) {
        OnButtonUp(); // may reach the owner, who may be closing the dialog
    } else if (m_btPrevKey->onButtonUp(pos, this)) {
        OnButtonPrev();
    } else if (m_btNextKey->onButtonUp(pos, this)) {
        OnButtonNext();
    } else if (m_btOKKey->onButtonUp(pos, this)) {
        OnButtonOK();
    } else if (m_btWriteKey && m_btWriteKey->onButtonUp(pos, this)) {
        BeginWrite();
    }
}

// Drawn when the resources hold no background: the same places, so the
// dialog is whole either way.
void UISelectViewController::paintEvent(QPaintEvent* e) {
    TouchView::paintEvent(e);
    if (m_imBack && m_imBack->hasImage()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath body;
    body.addRoundedRect(QRectF(0.5, 0.5, kWidth - 1, kHeight - 1), 16, 16);
    p.fillPath(body, QColor(0xf6, 0xee, 0xe0));
    p.setPen(QPen(QColor(0x9a, 0x7a, 0x5a), 1));
    p.drawPath(body);
    p.save();
    // The clip makes the title band follow the rounded corners; restore() lifts it for the parts
    // below.
    p.setClipPath(body);
    p.fillRect(QRectF(0, 0, kWidth, 40), QColor(0xc0, 0x50, 0x2e));
    p.restore();
    p.fillRect(QRectF(kChoiceFrame), Qt::white);
    for (int k = 0; k < kPageSize; ++k) p.drawRoundedRect(entryFrame(k), 7, 7);
    // The brush is set only now, so the entries are outlines and the keys filled. Taking the
    // places from the keys leaves out a write key that does not exist.
    p.setBrush(QColor(0x7a, 0x4e, 0x34));
    for (VirtualButton* b : bottomButtons()) p.drawRoundedRect(b->location(), 8, 8);
}
