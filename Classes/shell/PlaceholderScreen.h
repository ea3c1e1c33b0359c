#pragma once
// What a screen of a later subsystem offers the root until the real screen
// replaces it: its title, a way back, the full area of the orientation, and
// a record of what it was asked (tests read it).

#include <QStringList>
#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;
class SwitchViewController;

class PlaceholderScreen : public QWidget {
public:
    PlaceholderScreen(const QString& title, QWidget* parent = nullptr);

    QString title() const { return m_title; }
    // What the screen was asked, one entry a call ("setType:4").
    const QStringList& calls() const { return m_calls; }
    void record(const QString& call) { m_calls << call; }

    // The way back: run by the back button.
    void setBackAction(std::function<void()> back) { m_back = std::move(back); }
    QPushButton* backButton() const { return m_backButton; }
    QLabel* titleLabel() const { return m_titleLabel; }
    // As if the back button were touched.
    void goBack();

    void setRootController(SwitchViewController* root) {
        m_root = root;
        record(QStringLiteral("setRootController:"));
    }
    SwitchViewController* rootController() const { return m_root; }

    // Sizes the view to the full area of the orientation and answers YES.
    bool shouldAutorotateToInterfaceOrientation(int orientation);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    QString m_title;
    QStringList m_calls;
    QLabel* m_titleLabel = nullptr;
    QPushButton* m_backButton = nullptr;
    std::function<void()> m_back;
    SwitchViewController* m_root = nullptr; // not owned
};
