#pragma once
// A non-modal alert over a host view: title, message, a cancel button
// (index 0) and further buttons (1..n) in the order given. It never blocks
// the event loop; the answer goes to its delegate and its `clicked` signal,
// then it closes and deletes itself. Several may be open at once; tests
// find them through openAlerts() and press their buttons.

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class AlertViewDelegate;
class QBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

class AlertView : public QWidget {
    Q_OBJECT
public:
    AlertView(const QString& title, const QString& message, AlertViewDelegate* delegate,
              const QString& cancelButtonTitle, const QStringList& otherButtonTitles, QWidget* host = nullptr);
    ~AlertView() override;

    void setTag(int tag);
    int tag() const;
    QString title() const { return m_title; }
    QString message() const { return m_message; }
    void setMessage(const QString& message);

    // -1 when there is no cancel button.
    int cancelButtonIndex() const { return m_cancelTitle.isEmpty() ? -1 : 0; }
    int firstOtherButtonIndex() const { return 1; }
    // "" for an index without a button.
    QString buttonTitleAtIndex(int index) const;
    QList<int> buttonIndexes() const;
    QPushButton* buttonAtIndex(int index) const;

    // Where the owner puts its own fields (from willPresentAlertView).
    QWidget* fieldArea() const { return m_fieldArea; }
    // The panel that holds title, message, fields and buttons; the buttons
    // are its direct children.
    QWidget* panel() const { return m_panel; }

    // Lays the alert out over its host (or the default host), lets the
    // delegate add fields or move things, then shows it. Never waits for the
    // answer. In willPresentAlertView the panel and its buttons have the
    // frames they would show with; when the owner moves or resizes the panel
    // or a button there, every frame stays as the owner left it (the panel
    // keeps its place relative to the screen's centre when the screen
    // turns, and is moved back inside the screen where it reaches out);
    // otherwise the alert lays itself out again, with the owner's fields.
    // Many buttons are made lower so that the panel fits the screen.
    void show();
    bool isShown() const { return m_shown; }
    // As if the button were touched: one answer, then the alert closes.
    void pressButton(int index);
    // Closes without an answer.
    void dismiss();

    static QList<AlertView*> openAlerts();
    // The view alerts without a host cover (the main window).
    static void setDefaultHost(QWidget* host);
    static QWidget* defaultHost();

Q_SIGNALS:
    void clicked(int buttonIndex);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* e) override;
    void paintEvent(QPaintEvent*) override;

private:
    void layoutPanel();
    void keepPanelInside();
    void close(bool answered);

    QString m_title, m_message, m_cancelTitle;
    QStringList m_otherTitles;
    AlertViewDelegate* m_delegate = nullptr;
    QPointer<QObject> m_delegateGuard;
    bool m_delegateIsObject = false;
    QPointer<QWidget> m_host;
    QWidget* m_panel = nullptr;
    QLabel* m_titleLabel = nullptr;
    QLabel* m_messageLabel = nullptr;
    QWidget* m_fieldArea = nullptr;
    QBoxLayout* m_buttonBox = nullptr;
    bool m_ownerFrames = false;
    QPoint m_panelOffset;
    QList<QPair<int, QPushButton*>> m_buttons;
    bool m_shown = false;
    bool m_closed = false;
};
