#include "BillDiscount.h"

#include "NSServer.h"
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

bool BillDiscount::apply() {
    bool refused = false;
    const std::optional<BillPreview> preview = NSServer().billPreview(
        m_templateId, m_amount == 0.0f ? QString("") : TextUtil::fmtNum(m_amount), expected(), &refused);
    if (refused) {
        adopt(NSServer().billPreview(std::nullopt, QString("")));
        return false;
    }
    m_changed = true;
    if (preview && preview->hasFigures) m_seen = Held{preview->discountId, preview->amount};
    m_previewText = preview ? preview->text() : QString("");
    return true;
}

void BillDiscount::restore() {
    const bool changed = std::exchange(m_changed, false);
    // Only while the bill still holds this panel's change: the server
    // refuses otherwise and the waiter reads why.
    if (!changed || !m_atOpening) return;
    NSServer().billPreview(m_atOpening->templateId, m_atOpening->amount, expected());
}
