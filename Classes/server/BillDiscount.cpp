#include "BillDiscount.h"

#include "FilesTogether.h"
#include "NSDeskClass.h"
#include "LanguageText.h"
#include "NSServer.h"
#include "OfflineOrderFile.h"
#include "RequestNumbers.h"
#include "ScreenHost.h"
#include "TextUtil.h"
#include "WaiterSessions.h"
#include "XMLDocument.h"
#include "XmlText.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QUuid>

#include <utility>

namespace {

using Held = BillDiscount::Held;
using Change = BillDiscount::Change;

// The panel a stop may leave, as "PRINT.PANEL" keeps it.
struct Left {
    QString panel; // which panel: a record of another waits for it
    QString deskId, deskName, bill, waiter, printMark;
    Held opening;
    std::optional<Change> change, undo;
};

constexpr const char* kFileName = "PRINT.PANEL";

QString leftPath() { return NSServer::getDataPath() + u'/' + QLatin1String(kFileName); }

// The panels this run opened: a record under one of them was not left by a stop.
QSet<QString>& panelsOfThisRun() {
    static QSet<QString> panels;
    return panels;
}

// The panel whose print is on its way (it goes a second after its button).
QString& printPending() {
    static QString panel;
    return panel;
}

void putAttr(xmlNode* n, const char* name, const QString& value) { Xml::setAttr(n, name, XmlText::validChars(value)); }

void putChange(xmlNode* root, const char* name, const Change& c) {
    xmlNode* n = Xml::addChild(root, name);
    putAttr(n, "request", c.request);
    putAttr(n, "amount", c.amount);
    if (c.templateId) putAttr(n, "template", *c.templateId);
    if (c.expected) {
        putAttr(n, "expectid", c.expected->first);
        putAttr(n, "expectamount", c.expected->second);
    }
}

std::optional<Change> takeChange(const xmlNode* root, const char* name) {
    const xmlNode* n = Xml::child(root, name);
    if (!n) return std::nullopt;
    Change c;
    c.request = Xml::attr(n, "request");
    c.amount = Xml::attr(n, "amount");
    if (Xml::hasAttr(n, "template")) c.templateId = Xml::attr(n, "template");
    if (Xml::hasAttr(n, "expectamount")) c.expected = std::make_pair(Xml::attr(n, "expectid"), Xml::attr(n, "expectamount"));
    return c;
}

bool store(const Left& left) {
    Xml::Doc doc = Xml::newDoc("quorvin");
    xmlNode* n = Xml::addChild(Xml::root(doc), "panel");
    putAttr(n, "id", left.panel);
    putAttr(n, "desk", left.deskId);
    putAttr(n, "deskname", left.deskName);
    putAttr(n, "bill", left.bill);
    putAttr(n, "waiter", left.waiter);
    putAttr(n, "printmark", left.printMark);
    putAttr(n, "openid", left.opening.templateId);
    putAttr(n, "openamount", left.opening.amount);
    putAttr(n, "openname", left.opening.name);
    if (left.change) putChange(n, "change", *left.change);
    if (left.undo) putChange(n, "undo", *left.undo);
    return OfflineOrderFile::save(leftPath(), Xml::dump(doc));
}

// The panel a stop left; none when there is none. One that cannot be read
// is kept aside, and the waiter told.
std::optional<Left> readLeft() {
    const QFileInfo info(leftPath());
    if (!info.exists()) return std::nullopt;
    QFile f(leftPath());
    if (info.isFile() && f.open(QIODevice::ReadOnly)) {
        int error = 0;
        const Xml::Doc doc = XMLDocument(f.readAll(), 0, &error);
        const xmlNode* n = error == 0 ? Xml::child(Xml::root(doc), "panel") : nullptr;
        if (n && !Xml::attr(n, "desk").isEmpty()) {
            Left left;
            left.panel = Xml::attr(n, "id");
            left.deskId = Xml::attr(n, "desk");
            left.deskName = Xml::attr(n, "deskname");
            left.bill = Xml::attr(n, "bill");
            left.waiter = Xml::attr(n, "waiter");
            left.printMark = Xml::attr(n, "printmark");
            left.opening = Held{Xml::attr(n, "openid"), Xml::attr(n, "openamount"), Xml::attr(n, "openname")};
            left.change = takeChange(n, "change");
            left.undo = takeChange(n, "undo");
            return left;
        }
    }
    FilesTogether::keepAside(NSServer::getDataPath(), QLatin1String(kFileName));
    return std::nullopt;
}

void forgetLeft() {
    if (QFileInfo::exists(leftPath())) QFile::remove(leftPath());
}

// The panel whose record the file holds; "" none (or one not read).
QString panelLeft() {
    if (!QFileInfo(leftPath()).isFile()) return QString();
    QFile f(leftPath());
    if (!f.open(QIODevice::ReadOnly)) return QString();
    const Xml::Doc doc = XMLDocument(f.readAll());
    return Xml::attr(Xml::child(Xml::root(doc), "panel"), "id");
}

// Forgets the record when it is that panel's.
void forgetLeftOf(const QString& panel) {
    if (!panel.isEmpty() && panelLeft() == panel) forgetLeft();
}

std::optional<BillPreview> ask(const Left& where, const Change& c, bool undo, bool* refused,
                               QString* refusal = nullptr) {
    NSServer::DiscountChange d;
    d.templateId = c.templateId;
    d.amount = c.amount;
    d.expected = c.expected;
    d.request = c.request;
    if (undo) d.sincePrint = where.printMark;
    d.deskId = where.deskId;
    d.bill = where.bill;
    d.waiter = where.waiter;
    return NSServer().billPreview(d, refused, refusal);
}

Held heldOf(const BillPreview& p) { return Held{p.discountId, p.amount, p.discountName}; }

// A discount as the waiter reads it: its template and the amount off.
QString describe(const Held& h) {
    const QString what = h.name.isEmpty() ? h.templateId : h.name;
    const bool off = TextUtil::floatValue(h.amount) != 0.0f;
    if (!off) return what.isEmpty() ? langText("discountnone") : what;
    return TextUtil::formatArgs(langText("discountwith"), what.isEmpty() ? langText("discountnone") : what, h.amount);
}

// What the waiter hears of an undo answered: the discount a print used,
// when that stayed; that the panel's change went, only when asked to tell
// (after a stop, the waiter never pressed 取消).
QString afterUndo(const Left& where, const std::optional<BillPreview>& preview, bool tellPutBack) {
    if (!preview || !preview->hasFigures) return QString();
    const Held now = heldOf(*preview);
    if (now == where.opening)
        return tellPutBack ? TextUtil::formatArgs(langText("discountrestored"), where.deskName, describe(where.opening))
                           : QString();
    return TextUtil::formatArgs(langText("discountprinted"), where.deskName, describe(now), describe(where.opening));
}

} // namespace

bool BillDiscount::open() {
    m_told.clear();
    m_panel = QUuid::createUuid().toString(QUuid::WithoutBraces);
    panelsOfThisRun().insert(m_panel);
    // A panel a stop left is undone first (not one whose print is on its
    // way): this one's record takes its place.
    if (QFileInfo::exists(leftPath()) && (printPending().isEmpty() || panelLeft() != printPending()))
        finishLeft(&m_told);
    const std::optional<BillPreview> preview = NSServer().billPreview(std::nullopt, QString(""));
    const bool shows = !(preview && preview->page.isEmpty());
    adopt(shows ? preview : std::nullopt);
    return shows;
}

void BillDiscount::adopt(const std::optional<BillPreview>& preview) {
    m_changed = false;
    m_unanswered.reset();
    m_atOpening.reset();
    m_seen.reset();
    m_templateId.reset();
    m_amount = 0.0f;
    m_printMark.clear();
    const DeskPtr desk = NSServer::getNowDesk();
    m_deskId = desk->m_strDeskID;
    m_deskName = desk->m_strDeskName;
    m_bill = desk->m_strLinesBill;
    m_waiter = NSServer::nowUserId();
    if (preview && preview->hasFigures) {
        m_templateId = preview->discountId;
        m_amount = TextUtil::floatValue(preview->amount);
        m_atOpening = m_seen = heldOf(*preview);
        m_printMark = preview->printMark;
    }
    m_previewText = preview ? preview->text(&langText) : QString("");
    // Nothing of this panel's to undo, after a stop either.
    forgetLeftOf(m_panel);
}

std::optional<std::pair<QString, QString>> BillDiscount::expected() const {
    if (!m_seen) return std::nullopt;
    return std::make_pair(m_seen->templateId, m_seen->amount);
}

void BillDiscount::keep(const Change& change, bool undo) const {
    // Only a panel that knows what the bill held can put it back; the
    // record of another panel (one that waits for its print, or that a stop
    // left and the server could not yet answer for) is not overwritten.
    if (!m_atOpening || m_printMark.isEmpty()) return;
    const QString there = panelLeft();
    if (QFileInfo::exists(leftPath()) && there != m_panel) return;
    Left left{m_panel, m_deskId, m_deskName, m_bill, m_waiter, m_printMark, *m_atOpening, std::nullopt, std::nullopt};
    (undo ? left.undo : left.change) = change;
    store(left);
}

std::optional<BillPreview> BillDiscount::send(const Change& change, bool* refused, QString* refusal, bool undo) {
    m_unanswered.reset();
    const Left where{m_panel, m_deskId, m_deskName, m_bill, m_waiter, m_printMark, Held{}, std::nullopt, std::nullopt};
    for (int attempt = 0; attempt < 2; ++attempt) {
        const std::optional<BillPreview> preview = ask(where, change, undo, refused, refusal);
        if (preview || *refused) return preview;
        // Without an identity a repeat would be judged against the bill it
        // changed, and refused as another tablet's change.
        if (change.request.isEmpty()) return std::nullopt;
    }
    if (!undo) m_unanswered = change;
    return std::nullopt;
}

void BillDiscount::settleUnanswered() {
    if (!m_unanswered) return;
    const Change change = *m_unanswered;
    bool refused = false;
    const Left where{m_panel, m_deskId, m_deskName, m_bill, m_waiter, m_printMark, Held{}, std::nullopt, std::nullopt};
    const std::optional<BillPreview> preview = ask(where, change, false, &refused);
    if (!preview && !refused) return;
    m_unanswered.reset();
    seen(preview);
}

void BillDiscount::seen(const std::optional<BillPreview>& preview) {
    if (preview && preview->hasFigures) m_seen = heldOf(*preview);
}

bool BillDiscount::apply() {
    m_refusal.clear();
    settleUnanswered();
    const Change change{m_templateId, m_amount == 0.0f ? QString("") : TextUtil::fmtNum(m_amount), expected(),
                        RequestNumbers::nextText()};
    keep(change, false);
    bool refused = false;
    QString why;
    const std::optional<BillPreview> preview = send(change, &refused, &why);
    if (refused) {
        adopt(NSServer().billPreview(std::nullopt, QString("")));
        m_refusal = why;
        return false;
    }
    m_changed = true;
    seen(preview);
    m_previewText = preview ? preview->text(&langText) : QString("");
    return true;
}

QString BillDiscount::restore() {
    settleUnanswered();
    const bool changed = std::exchange(m_changed, false);
    // Only while the bill still holds this panel's change: the server
    // refuses otherwise and the waiter reads why.
    if (!changed || !m_atOpening) {
        forgetLeftOf(m_panel);
        return QString();
    }
    const Change undo{m_atOpening->templateId, m_atOpening->amount, expected(), RequestNumbers::nextText()};
    keep(undo, true);
    bool refused = false;
    const std::optional<BillPreview> preview = send(undo, &refused, nullptr, true);
    // Unanswered: the record stays, and the next start or panel asks again.
    if (!preview && !refused) return QString();
    forgetLeftOf(m_panel);
    const Left where{m_panel, m_deskId, m_deskName, m_bill, m_waiter, m_printMark, *m_atOpening, std::nullopt, std::nullopt};
    return afterUndo(where, preview, false);
}

void BillDiscount::printing() const { printPending() = m_panel; }

void BillDiscount::printed() {
    forgetLeftOf(std::exchange(printPending(), QString()));
}

bool BillDiscount::finishLeftByStop() {
    const std::optional<Left> left = readLeft();
    if (!left || panelsOfThisRun().contains(left->panel)) return true;
    return finishLeft();
}

bool BillDiscount::finishLeft(QString* told) {
    std::optional<Left> left = readLeft();
    if (!left) return true;
    // Asked under the panel's waiter, whose session the tablet must hold.
    if (left->waiter.isEmpty() || WaiterSessions::token(left->waiter).isEmpty() || WaiterSessions::ended(left->waiter))
        return false;
    if (!left->undo) {
        if (!left->change) {
            forgetLeft();
            return true;
        }
        // The panel's last change, asked again: the server answers what it
        // did with it, so the undo names the discount it left.
        bool refused = false;
        const std::optional<BillPreview> preview = ask(*left, *left->change, false, &refused);
        if (!preview && !refused) return false;
        if (refused || !preview->hasFigures) {
            // Another tablet's discount since, or the bill left the table:
            // nothing of this panel's is on it.
            forgetLeft();
            return true;
        }
        left->undo = Change{left->opening.templateId, left->opening.amount,
                            std::make_pair(preview->discountId, preview->amount), RequestNumbers::nextText()};
        left->change.reset();
        if (!store(*left)) return false;
    }
    bool refused = false;
    QString why;
    const std::optional<BillPreview> preview = ask(*left, *left->undo, true, &refused, &why);
    if (!preview && !refused) return false;
    forgetLeft();
    const QString text = refused ? why : afterUndo(*left, preview, true);
    if (text.isEmpty()) return true;
    if (told) *told = text;
    else if (ScreenHost* host = NSServer::getRootController())
        host->showAlert(langText("tishi"), text, langText("onok"));
    return true;
}
