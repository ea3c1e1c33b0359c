#pragma once
// Menu browsing (type 0 ordering for the current table, type 4 picking an
// extra dish for the set being edited). Stand-in until the real screen comes.

#include "NSCplbTreeClass.h"
#include "PlaceholderScreen.h"

class UISelectCaipViewController : public PlaceholderScreen {
public:
    explicit UISelectCaipViewController(QWidget* parent = nullptr);

    void setType(int type);
    int type() const { return m_type; }
    void setNowCplb(CplbTreePtr cplb);
    CplbTreePtr nowCplb() const { return m_nowCplb; }
    void flashCaip() { record(QStringLiteral("flashCaip")); }
    void bigCaiBack(bool clearSearch) { record(QStringLiteral("bigCaiBack:%1").arg(clearSearch)); }

private:
    int m_type = 0;
    CplbTreePtr m_nowCplb;
};
