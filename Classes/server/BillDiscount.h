#pragma once
// The discount of the current table's bill while the print panel is open,
// without a window: the panel asks here and shows what comes back.
//
// Opening the panel only reads the bill (no template, no amount: a discount
// an earlier print applied stays). Each change names the discount it
// replaces, as the bill held it after this panel's last change; the server
// refuses it when another tablet changed the discount since, and the panel
// starts again from what the bill holds now, with nothing of its own to undo.
// A print that ends without printing puts back what the bill held when the
// panel opened, only if this panel changed it: one that only looked sends
// nothing, since another tablet may have printed with a discount meanwhile.
//
// A change a print has used is the bill's discount: the paper and the bill
// must agree. The undo names the bill's last print when the panel opened,
// and the server keeps the discount of a print made since instead of
// putting back; the waiter is told. Until the panel ends (its undo answered,
// or a print of it gone), its last change and its undo are kept in
// "PRINT.PANEL" of the data folder, each written before it leaves: a panel a
// stop ended is undone at the next start (finishLeft) the same way, and the
// waiter told what became of its change.
//
// Each change goes with an identity of its own. When its answer is lost it
// is asked again under that identity, at once and, failing that, before the
// panel's next change or its undo: the server answers what it did with the
// first try, so the panel knows the discount its own change left on the
// bill and never takes it for another tablet's.

#include "BillPreview.h"

#include <QString>

#include <optional>

class BillDiscount {
public:
    // Reads the bill's discount and starts from it. Answers whether the
    // server has a page to show: without one there is nothing to discount
    // (no lines), and the panel holds no discount. A panel a stop left is
    // finished first; what the waiter is to hear of it is in told().
    bool open();

    // The template chosen ("" none; nothing before one is chosen or read)
    // and the amount typed, whole currency units; 0 for none.
    const std::optional<QString>& templateId() const { return m_templateId; }
    float amount() const { return m_amount; }
    void setTemplate(const QString& id) { m_templateId = id; }
    void setAmount(float amount) { m_amount = amount; }

    // Sends the template and amount. Answers false when the server refused
    // because the bill's discount changed since: the panel holds what the
    // bill holds now (template, amount, preview), with nothing to undo, and
    // refusal() says why (the panel shows it at once).
    bool apply();
    const QString& refusal() const { return m_refusal; }
    // The print ended without printing (see above). Answers what the waiter
    // is to be told: "" for nothing (put back, or nothing to put back).
    QString restore();
    // A print of the panel is asked for, and when it went (or failed): its
    // change is the bill's discount from then on.
    void printing() const;
    static void printed();

    // What the panel shows under its fields.
    const QString& previewText() const { return m_previewText; }
    // What open() found of a panel a stop left, for the waiter; "" none.
    const QString& told() const { return m_told; }

    // Finishes the panel a stop left ("PRINT.PANEL"): its change is put back
    // unless a print used it. Answers whether none is left (one whose
    // waiter has no session here, or that the server could not answer,
    // waits). `told` receives what the waiter is to hear; without it the
    // root shows it.
    static bool finishLeft(QString* told = nullptr);
    // The same at the start, for a panel of an earlier run only: one this
    // run opened may be on the screen still.
    static bool finishLeftByStop();

    struct Held {
        QString templateId; // "" none
        QString amount;     // as the server wrote it
        QString name;       // the template's name ("" none)
        bool operator==(const Held& o) const { return templateId == o.templateId && amount == o.amount; }
    };
    struct Change {
        std::optional<QString> templateId;
        QString amount;
        std::optional<std::pair<QString, QString>> expected;
        QString request; // its identity; "" none (no repeat then)
    };

private:
    // The panel starts from `preview`, as read, with nothing of its own to undo.
    void adopt(const std::optional<BillPreview>& preview);
    // The discount a change names as the one it replaces.
    std::optional<std::pair<QString, QString>> expected() const;
    // Sends a change, asked once more under its identity when the answer
    // was lost; still unanswered, it is kept for settleUnanswered. An undo
    // names the print mark.
    std::optional<BillPreview> send(const Change& change, bool* refused, QString* refusal = nullptr,
                                    bool undo = false);
    // Asks the kept change again: answered, the panel takes the discount it left.
    void settleUnanswered();
    void seen(const std::optional<BillPreview>& preview);
    // Keeps the panel's change (or undo) before it leaves.
    void keep(const Change& change, bool undo) const;
    QString m_panel; // this panel's identity, in its record
    std::optional<QString> m_templateId;
    float m_amount = 0.0f;
    // What the bill held when the panel opened; nothing when the server did not say.
    std::optional<Held> m_atOpening;
    QString m_printMark; // the bill's last print then
    QString m_deskId, m_deskName, m_bill, m_waiter;
    // What the bill holds after this panel's last change.
    std::optional<Held> m_seen;
    bool m_changed = false; // this panel has sent a template or an amount
    std::optional<Change> m_unanswered;
    QString m_previewText, m_refusal, m_told;
};
