#pragma once
// The option form of the dish detail screen, for now a small panel: the
// line's name, its quantity (a keypad changes it) and a one-line summary of
// its unit, chosen methods with their counts, tastes and remark. It works on
// the detail screen's own line and method list (the same objects), and on
// the shared marks of the menu's taste table.
//
// Created, placed and dropped by UICaipViewController (addCaipForm,
// releaseCaipForm); its keypad lies over the detail screen, which asks
// isSubViewShow before acting on a touch.

#include "ModelTypes.h"
#include "NSNumDlg.h"

#include <QPointer>
#include <QWidget>
#include <memory>

class NSATreeClass;
class QLabel;
class QPushButton;
class UICaipViewController;
class UINumViewController;

class UICaipFormViewController : public QWidget, public NSNumDlg {
    Q_OBJECT
public:
    explicit UICaipFormViewController(QWidget* parent = nullptr);
    ~UICaipFormViewController() override;

    void setCaipController(UICaipViewController* screen) { m_caipController = screen; }
    UICaipViewController* caipController() const { return m_caipController; }
    void setM_dish(const DishPtr& line);
    const DishPtr& m_dish() const { return m_line; }
    void setM_zuofs(const std::shared_ptr<NSATreeClass>& methods) { m_methods = methods; }
    const std::shared_ptr<NSATreeClass>& m_zuofs() const { return m_methods; }

    // YES when the keypad is open; it closes unless `keep`.
    bool isSubViewShow(bool keep);
    bool shouldAutorotateToInterfaceOrientation(int orientation);
    void showInterface();
    // Shows the line and the marks as they are now.
    void refresh();
    // The quantity keypad.
    void OnButtonShul();
    UINumViewController* numViewController() const;

    void NumDlgOk() override;
    void NumDlgCancel() override;

    QLabel* nameL = nullptr;
    QLabel* summaryL = nullptr;
    QPushButton* bt_shul = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    void paintEvent(QPaintEvent*) override;

private:
    void closeKeypad();
    QString summary() const;

    UICaipViewController* m_caipController = nullptr; // not owned
    DishPtr m_line;
    std::shared_ptr<NSATreeClass> m_methods;
    QPointer<UINumViewController> m_num;
    QWidget* m_panel = nullptr;
};
