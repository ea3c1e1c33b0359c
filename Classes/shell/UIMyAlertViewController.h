#pragma once
// The terminal's own alert box: a panel with a title, a message, a cancel
// button and further buttons stacked above it, which the owner may fill
// with its own fields before it shows. It answers through the same
// AlertViewDelegate as the platform's alerts, passing the panel, which
// carries the box's tag. It covers the root view while open, keeps itself
// alive until answered (the owner may drop it after show()), and gives
// exactly one answer per box.

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class AlertViewDelegate;
class QLabel;
class QPushButton;

class UIMyAlertViewController : public QWidget {
    Q_OBJECT
public:
    explicit UIMyAlertViewController(QWidget* parent = nullptr);
    ~UIMyAlertViewController() override;

    void updateWithTitle(const QString& title, const QString& message, AlertViewDelegate* delegate,
                         const QString& cancelButtonTitle, const QStringList& otherButtonTitles);
    void setTag(int tag) { m_tag = tag; }
    int tag() const { return m_tag; }

    // Builds the buttons, puts the box on top of the root view and lets the
    // owner add its fields. Shadows QWidget::show on purpose.
    void show();
    // A further button was touched: its index (1..n) to the owner, then close.
    void buttonDown(QPushButton* button);
    // The cancel button: index 0 to the owner, then close.
    void unShow();

    QString s_title() const { return m_title; }
    QString s_message() const { return m_message; }
    QString cbTitle() const { return m_cbTitle; }
    QStringList obTitles() const { return m_obTitles; }
    QLabel* lb_title() const { return m_lbTitle; }
    QLabel* lb_message() const { return m_lbMessage; }
    QWidget* v_view1() const { return m_view1; }
    QPushButton* cancelButton() const { return m_cancelButton; }
    // The further buttons, in the order of their titles.
    QList<QPushButton*> otherButtons() const { return m_otherButtons; }
    bool isOpen() const { return m_open; }

    // Boxes shown and not yet answered (tests press their buttons).
    static QList<UIMyAlertViewController*> openBoxes();

    static constexpr int kPanelWidth = 300;
    static constexpr int kPanelHeight = 400;

protected:
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void answer(int index);
    void closeBox();
    void placePanel();
    QWidget* separator(int y);

    int m_tag = 0;
    QString m_title, m_message, m_cbTitle;
    QStringList m_obTitles;
    AlertViewDelegate* m_upobj = nullptr;
    QPointer<QObject> m_upobjGuard;
    bool m_upobjIsObject = false;
    QLabel* m_lbTitle = nullptr;
    QLabel* m_lbMessage = nullptr;
    QWidget* m_view1 = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QList<QPushButton*> m_otherButtons;
    bool m_open = false;
    bool m_answered = false;
};
