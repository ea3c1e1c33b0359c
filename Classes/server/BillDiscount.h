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
    // (no lines), and the panel holds no discount.
    bool open();

    // The template chosen ("" none; nothing before one is chosen or read)
    // and the amount typed, whole currency units; 0 for none.
    const std::optional<QString>& templateId() const { return m_templateId; }
    float amount() const { return m_amount; }
    void setTemplate(const QString& id) { m_templateId = id; }
    void setAmount(float amount) { m_amount = amount; }

    // Sends the template and amount. Answers false when the server refused
    // because the bill's discount changed since: the panel holds what the
    // bill holds now (template, amount, preview), with nothing to undo.
    bool apply();
    // The print ended without printing (see above).
    void restore();

    // What the panel shows under its fields.
    const QString& previewText() const { return m_previewText; }

private:
    // The panel starts from `preview`, as read, with nothing of its own to undo.
    void adopt(const std::optional<BillPreview>& preview);
    // The discount a change names as the one it replaces.
    std::optional<std::pair<QString, QString>> expected() const;

    struct Held {
        QString templateId; // "" none
        QString amount;     // as the server wrote it
    };
    struct Change {
        std::optional<QString> templateId;
        QString amount;
        std::optional<std::pair<QString, QString>> expected;
        QString request; // its identity; "" none (no repeat then)
    };
    // Sends a change, asked once more under its identity when the answer
    // was lost; still unanswered, it is kept for settleUnanswered.
    std::optional<BillPreview> send(const Change& change, bool* refused);
    // Asks the kept change again: answered, the panel takes the discount it left.
    void settleUnanswered();
    void seen(const std::optional<BillPreview>& preview);
    std::optional<QString> m_templateId;
    float m_amount = 0.0f;
    // What the bill held when the panel opened; nothing when the server did not say.
    std::optional<Held> m_atOpening;
    // What the bill holds after this panel's last change.
    std::optional<Held> m_seen;
    bool m_changed = false; // this panel has sent a template or an amount
    std::optional<Change> m_unanswered;
    QString m_previewText;
};
