#pragma once
// The owner of an alert. One handler serves every kind of alert: the owner
// tells them apart by the tag of the view it is given (ViewProps::tag).

class QWidget;

class AlertViewDelegate {
public:
    virtual ~AlertViewDelegate() = default;
    // The alert is built and about to show: the owner may add its own fields.
    virtual void willPresentAlertView(QWidget* alertView) { (void)alertView; }
    // A button was touched: 0 is the cancel button, 1..n the further buttons
    // in the order given. The alert closes itself afterwards.
    virtual void alertView(QWidget* alertView, int buttonIndex) = 0;
};
