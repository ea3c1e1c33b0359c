#pragma once
// The dish detail in types 0 (from menu browsing), 1 (modifying an ordered
// line), 3 (from the welcome screen), 4 (adding a component to the set being
// edited) and 5 (viewing a set component). Stand-in until the real screen
// comes: its back takes the route of its type.

#include "ModelTypes.h"
#include "NSCaipClass.h"
#include "PlaceholderScreen.h"

class UICaipViewController : public PlaceholderScreen {
public:
    explicit UICaipViewController(QWidget* parent = nullptr);

    // The menu item as a new order line: quantity 1, second quantity 0.
    bool getSelectCaip(const CaipPtr& caip);
    // An ordered line, edited in place.
    bool getSelectDish(const DishPtr& line);
    void setType(int type);
    int type() const { return m_type; }
    const DishPtr& m_dish() const { return m_line; }

private:
    int m_type = 0;
    DishPtr m_line;
};
