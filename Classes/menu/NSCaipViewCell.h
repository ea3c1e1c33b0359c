#pragma once
// The views of one dish tile or dish row: its owner (the menu, search and
// set-list screens) keeps tiles in a list by item index and places their
// views into whichever table cell shows the item now, so the views outlive
// the cells. The tile deletes its views when it goes, which takes them out
// of any cell still showing them.

#include "ImageButton.h"
#include "ImageView.h"
#include "TextView.h"

#include <QLabel>
#include <QPointer>

class NSCaipViewCell {
public:
    NSCaipViewCell();
    ~NSCaipViewCell();
    NSCaipViewCell(const NSCaipViewCell&) = delete;
    NSCaipViewCell& operator=(const NSCaipViewCell&) = delete;

    int num = -1; // index of the shown item; -1 not assigned

    ImageView* cappicIV() const { return m_cappicIV; }
    QLabel* nameL() const { return m_nameL; }
    QLabel* eNameL() const { return m_eNameL; }
    QLabel* priceL() const { return m_priceL; }
    ImageButton* SelCaipB() const { return m_selCaipB; }
    ImageButton* cancelCaipB() const { return m_cancelCaipB; }
    TextView* textL() const { return m_textL; }
    ImageButton* ShowCaipB() const { return m_showCaipB; }
    // The badge's background: null until the marks first need it.
    ImageView* selCaipV() const { return m_selCaipV; }
    void setSelCaipV(ImageView* view);
    QLabel* shul_l() const { return m_shulL; }

private:
    QPointer<ImageView> m_cappicIV;
    QPointer<QLabel> m_nameL;
    QPointer<QLabel> m_eNameL;
    QPointer<QLabel> m_priceL;
    QPointer<ImageButton> m_selCaipB;
    QPointer<ImageButton> m_cancelCaipB;
    QPointer<TextView> m_textL;
    QPointer<ImageButton> m_showCaipB;
    QPointer<ImageView> m_selCaipV;
    QPointer<QLabel> m_shulL;
};
