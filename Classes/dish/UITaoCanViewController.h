#pragma once
// The components of a set line (type 1) or the read-only sold-out list
// (type 2). Stand-in until the real screen comes.

#include "ModelTypes.h"
#include "NSCaipClass.h"
#include "PlaceholderScreen.h"

class UITaoCanViewController : public PlaceholderScreen {
public:
    explicit UITaoCanViewController(QWidget* parent = nullptr);
    bool getSelectDish(const DishPtr& line);
    void loadExDishs();
    void setType(int type);
    int type() const { return m_type; }
    const DishPtr& m_dish() const { return m_line; }
    // Reload of the list's table (tb_dishs).
    void reloadData() { record(QStringLiteral("reloadData")); }
    // The set's components added from the menu screen or the detail, and
    // their menu dishes in the same order; the list takes them over when
    // shown again.
    QList<DishPtr> m_ExDishs;
    QList<CaipPtr> m_ExCaips;

private:
    int m_type = 1;
    DishPtr m_line;
};
