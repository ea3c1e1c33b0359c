#include "BillDiscount.h"

#include "NSServer.h"
#include "RequestNumbers.h"
#include "TextUtil.h"

#include <utility>

bool BillDiscount::open() {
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
    if (preview && preview->hasFigures) {
        m_templateId = preview->discountId;
        m_amount = TextUtil::floatValue(preview->amount);
        m_atOpening = m_seen = Held{preview->discountId, preview->amount};
    }
    m_previewText = preview ? preview->text() : QString("");
}

std::optional<std::pair<QString, QString>> BillDiscount::expected() const {
    if (!m_seen) return std::nullopt;
    return std::make_pair(m_seen->templateId, m_seen->amount);
}

std::optional<BillPreview> BillDiscount::send(const Change& change, bool* refused) {
    m_unanswered.reset();
    for (int attempt = 0; attempt < 2; ++attempt) {
        const std::optional<BillPreview> preview =
            NSServer().billPreview(change.templateId, change.amount, change.expected, refused, change.request);
        if (preview || *refused) return preview;
        // Without an identity a repeat would be judged against the bill it
        // changed, and refused as another tablet's change.
        if (change.request.isEmpty()) return std::nullopt;
    }
    m_unanswered = change;
    return std::nullopt;
}

void BillDiscount::settleUnanswered() {
    if (!m_unanswered) return;
    const Change change = *m_unanswered;
    bool refused = false;
    const std::optional<BillPreview> preview =
        NSServer().billPreview(change.templateId, change.amount, change.expected, &refused, change.request);
    if (!preview && !refused) return;
    m_unanswered.reset();
    seen(preview);
}

void BillDiscount::seen(const std::optional<BillPreview>& preview) {
    if (preview && preview->hasFigures) m_seen = Held{preview->discountId, preview->amount};
}

bool BillDiscount::apply() {
    settleUnanswered();
    bool refused = false;
    const std::optional<BillPreview> preview =
        send({m_templateId, m_amount == 0.0f ? QString("") : TextUtil::fmtNum(m_amount), expected(),
              RequestNumbers::nextText()},
             &refused);
    if (refused) {
        adopt(NSServer().billPreview(std::nullopt, QString("")));
        return false;
    }
    m_changed = true;
    seen(preview);
    m_previewText = preview ? preview->text() : QString("");
    return true;
}

void BillDiscount::restore() {
    settleUnanswered();
    const bool changed = std::exchange(m_changed, false);
    // Only while the bill still holds this panel's change: the server
    // refuses otherwise and the waiter reads why.
    if (!changed || !m_atOpening) return;
    bool refused = false;
    send({m_atOpening->templateId, m_atOpening->amount, expected(), RequestNumbers::nextText()}, &refused);
}
