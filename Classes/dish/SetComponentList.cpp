#include "SetComponentList.h"

#include "NSATreeClass.h"
#include "NSCaipDBClass.h"
#include "NSDishClass.h"
#include "TextUtil.h"

SetComponentList::SetComponentList(DishPtr set)
    : m_set(set ? std::move(set) : std::make_shared<NSDishClass>()) {}

void SetComponentList::load(const NSCaipDBClass* db) {
    NSDishClass& set = *m_set;
    if (!set.m_bisExp) {
        set.m_bisExp = true;
        set.m_ExDishs.clear();
        m_rows.clear();
        if (db && db->m_Bom) {
            const NSATreeClass& bom = *db->m_Bom;
            for (int row = 0; row < bom.m_length && row < bom.m_str1.size(); ++row) {
                if (bom.m_str1[row] != set.m_strCaipID()) continue;
                // A row names one dish here; a dish the menu lacks adds nothing.
                const CaipPtr caip = db->GetCaipFromID(bom.m_str2.value(row));
                if (!caip) continue;
                auto line = std::make_shared<NSDishClass>();
                line->Release();
                line->CopyCaip(caip);
                line->m_bisExp = true;
                line->m_fQuantity = TextUtil::floatValue(bom.m_name.value(row));
                line->m_fQuantity2 = 0.0f;
                set.m_ExDishs << line;
                m_rows << Row{line, caip};
            }
        }
    }
    refresh(db);
}

void SetComponentList::refresh(const NSCaipDBClass* db) {
    QList<Row> rows;
    for (const DishPtr& line : std::as_const(m_set->m_ExDishs)) {
        if (!line) continue;
        CaipPtr caip;
        bool seen = false;
        for (const Row& r : std::as_const(m_rows)) {
            if (r.line == line) {
                caip = r.caip;
                seen = true;
                break;
            }
        }
        if (!seen && db) caip = db->GetCaipFromID(line->m_strCaipID());
        rows << Row{line, caip};
    }
    m_rows = rows;
}

QList<CaipPtr> SetComponentList::caips() const {
    QList<CaipPtr> list;
    for (const Row& r : m_rows) list << r.caip;
    return list;
}

void SetComponentList::add(const DishPtr& line, const CaipPtr& caip) {
    if (!line) return;
    m_set->m_ExDishs << line;
    m_rows << Row{line, caip};
}

bool SetComponentList::remove(int index) {
    if (index < 0 || index >= m_rows.size()) return false;
    const DishPtr line = m_rows.takeAt(index).line;
    m_set->m_ExDishs.removeOne(line);
    return true;
}

SetComponentList::Totals SetComponentList::totals() {
    Totals t;
    const bool priced = TextUtil::floatValue(m_set->m_strPrice) > 0.0f;
    for (const Row& r : std::as_const(m_rows)) {
        if (priced) r.line->m_strPrice = QStringLiteral("0");
        t.money += r.line->GetPrice();
        ++t.count;
    }
    return t;
}
