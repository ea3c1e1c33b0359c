#include "NSScreen.h"

#include "UIWelcomeViewController.h"

#include <QTimer>

#include <algorithm>
#include <limits>

NSScreen::NSScreen() = default;

NSScreen::~NSScreen() = default;

void NSScreen::screenBegin() {
    if (m_timer || !(m_time > 0)) return;
    m_timer = std::make_unique<QTimer>();
    // The longest wait a timer holds; the skin reader lets nothing longer
    // through, but a time set by hand may still be (or round to) more.
    const double ms = std::clamp(double(m_time) * 1000.0, 1.0, double(std::numeric_limits<int>::max()));
    m_timer->setInterval(int(ms));
    QObject::connect(m_timer.get(), &QTimer::timeout, [this] { doScreen(); });
    m_timer->start();
}

void NSScreen::screenOver() {
    if (!m_timer) return;
    m_timer->stop();
    // The tick that stops its own timer is still on the stack.
    m_timer.release()->deleteLater();
}

void NSScreen::doScreen() {
    if (!m_welcome || m_welcome->moviePlayer()) {
        screenOver();
        return;
    }
    if (!m_func.contains(QLatin1String("movie"))) return;
    const qsizetype open = m_func.indexOf(QLatin1Char('('));
    const qsizetype close = open < 0 ? -1 : m_func.indexOf(QLatin1Char(')'), open + 1);
    // Without a name in parentheses there is nothing to play; the wait runs on.
    if (close < 0) return;
    // Meant for when nobody uses the terminal: not over an order being taken.
    if (m_welcome->isCovered()) return;
    m_welcome->setCanPlay(true);
    m_welcome->play(QRectF(), m_func.mid(open + 1, close - open - 1));
}
