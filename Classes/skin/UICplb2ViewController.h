#pragma once
// The vertical category picker over a category-grid button of the skinned
// home screen: the menu's top-level categories, one a row with the name
// written top to bottom, under a band in the middle. The root creates it
// (showCplb2) over the welcome screen's view and removes it (unShowCplb2).
// When the list comes to rest on a category after a drag, or a category is
// tapped, the delegate form gets selectCplbOk with the category's id half a
// second later, unless the picker or the form is gone by then. The form
// turns the picker to its own category with scrollToSelect, which tells
// nobody. The rows are read from the menu database whenever the picker asks.

#include "VynValueSelectorViewDataSource.h"
#include "VynValueSelectorViewDelegate.h"

#include <QPointer>
#include <QWidget>

class VynValueSelectorView;

class UICplb2ViewController : public QWidget,
                              public VynValueSelectorViewDataSource,
                              public VynValueSelectorViewDelegate {
public:
    static constexpr int kRowHeight = 112;
    static constexpr int kRowWidth = 70;
    static constexpr int kBandWidth = 70;
    static constexpr int kReportDelayMs = 500;

    explicit UICplb2ViewController(QWidget* parent = nullptr);

    // Builds the picker of the rectangle's size (once) and moves the view there.
    void setFrame(const QRect& rect);
    // Not owned: the form told of a picked category.
    void setDelegate(QObject* delegate) { m_delegate = delegate; }
    QObject* delegate() const { return m_delegate; }
    VynValueSelectorView* selectorVertical() const { return m_selector; }
    // Turns the picker to the top-level category with this id, silently.
    void scrollToSelect(const QString& cplbId);

    int numberOfRowsInSelector(VynValueSelectorView&) override;
    std::unique_ptr<QWidget> viewForRowAtIndex(VynValueSelectorView&, int index) override;
    QRect rectForSelectionInSelector(VynValueSelectorView& selector) override;
    int rowHeightInSelector(VynValueSelectorView&) override { return kRowHeight; }
    int rowWidthInSelector(VynValueSelectorView&) override { return kRowWidth; }
    void didSelectRowAtIndex(VynValueSelectorView&, int index) override;

private:
    void viewDidLoad();

    QPointer<QObject> m_delegate;
    VynValueSelectorView* m_selector = nullptr; // child view
};
