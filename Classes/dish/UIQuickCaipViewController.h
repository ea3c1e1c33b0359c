#pragma once
// The quick-order dialog. Stand-in until the real dialog comes: its back
// closes it through the root.

#include "ModelTypes.h"
#include "NSCaipClass.h"
#include "PlaceholderScreen.h"

class UIQuickCaipViewController : public PlaceholderScreen {
public:
    explicit UIQuickCaipViewController(QWidget* parent = nullptr);
    void setM_caip(const CaipPtr& caip);
    void setM_dish(const DishPtr& line);
    const CaipPtr& m_caip() const { return m_item; }
    const DishPtr& m_dish() const { return m_line; }

private:
    CaipPtr m_item;
    DishPtr m_line;
};
