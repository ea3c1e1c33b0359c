#pragma once
// The vertical category picker on the welcome screen. Stand-in until the
// real picker comes: it takes its rectangle and the delegate it reports to.

#include <QStringList>
#include <QWidget>

class UICplb2ViewController : public QWidget {
public:
    explicit UICplb2ViewController(QWidget* parent = nullptr) : QWidget(parent) {}
    void setFrame(const QRect& rect) {
        setGeometry(rect);
        m_calls << QStringLiteral("setFrame:");
    }
    void setDelegate(QObject* delegate) { m_delegate = delegate; }
    QObject* delegate() const { return m_delegate; }
    const QStringList& calls() const { return m_calls; }

private:
    QObject* m_delegate = nullptr; // kept by its owner
    QStringList m_calls;
};
