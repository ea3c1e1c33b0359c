#pragma once
// The orientation rules of the root: when the terminal may turn between
// landscape and portrait, and the orientation pass that sets the landscape
// flag, s_width and s_height and tells every held screen. On a desktop the
// window's shape stands for the device: wider than high is landscape, and
// resizing the window across that line turns the screens (when the rules
// allow it; a refused turn is retried until they do or the shape returns).

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>

class QWidget;

class OrientationController : public QObject {
    Q_OBJECT
public:
    // Told the orientation once per pass; it passes it on to the held
    // screens in the root's order.
    using TellHeld = std::function<void(int orientation)>;

    explicit OrientationController(QWidget* rootView, TellHeld tellHeld = {}, QObject* parent = nullptr);
    ~OrientationController() override;

    void setTellHeld(TellHeld fn) { m_tellHeld = std::move(fn); }

    // The platform's questions.
    static bool shouldAutorotate();
    static int supportedInterfaceOrientations();
    // Older platforms ask per orientation; a YES runs the pass for the
    // orientation the root stands in now (not the asked one).
    bool shouldAutorotateToInterfaceOrientation(int orientation);
    // The orientation pass.
    void willAnimateRotationToInterfaceOrientation(int orientation, double duration);
    // The first pass, run by the root's timer after its view has loaded.
    void firstAutorotate();

    // The orientation the root's window stands in now.
    int currentOrientation() const;
    // The orientation of the last pass (0 before the first).
    int appliedOrientation() const { return m_applied; }
    // Turns to the window's orientation when it differs from the applied
    // one and the rules allow it now. YES when a pass ran.
    bool attemptRotation();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchWindow();

    QPointer<QWidget> m_rootView;
    QPointer<QWidget> m_window;
    TellHeld m_tellHeld;
    int m_applied = 0;
    QTimer m_retry;
};
