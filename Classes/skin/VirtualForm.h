#pragma once
// A skinned form of the welcome screen. Stand-in until the skin reader
// comes: it only records refreshes of its order marks.

#include <QWidget>

class UIWelcomeViewController;

class VirtualForm : public QWidget {
public:
    explicit VirtualForm(QWidget* parent = nullptr) : QWidget(parent) {}
    void flashCaip(UIWelcomeViewController*) { ++m_flashes; }
    int flashes() const { return m_flashes; }

private:
    int m_flashes = 0;
};
