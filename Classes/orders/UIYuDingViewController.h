#pragma once
// The reservation view: mode 0 opens a reserved table, mode 2 imports a
// reservation. Stand-in until the real screen comes: back cancels, and
// onOk() answers as its OK does.

#include "ModelTypes.h"
#include "PlaceholderScreen.h"

#include <memory>

class NSYuDingClass;

class UIYuDingViewController : public PlaceholderScreen {
public:
    explicit UIYuDingViewController(QWidget* parent = nullptr);

    int yudType = 0;
    void setM_selectDesk(const DeskPtr& desk);
    const DeskPtr& m_selectDesk() const { return m_desk; }
    void setM_yuDing(std::shared_ptr<NSYuDingClass> yuding);
    const std::shared_ptr<NSYuDingClass>& m_yuDing() const { return m_record; }
    void onOk();

private:
    DeskPtr m_desk;
    std::shared_ptr<NSYuDingClass> m_record;
};
