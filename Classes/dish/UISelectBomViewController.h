#pragma once
// The component choice panel of a set meal. Stand-in until the real screen
// comes: its back closes it through the root.

#include "ModelTypes.h"
#include "PlaceholderScreen.h"

class UISelectBomViewController : public PlaceholderScreen {
public:
    explicit UISelectBomViewController(QWidget* parent = nullptr);
    void setM_dish(const DishPtr& line);
    const DishPtr& m_dish() const { return m_line; }

private:
    DishPtr m_line;
};
