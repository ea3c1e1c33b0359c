#pragma once
// What a value picker asks of its client: the values, the view of each and
// the picker's geometry.

#include <QRect>
#include <QWidget>
#include <memory>

class VynValueSelectorView;

class VynValueSelectorViewDataSource {
public:
    virtual ~VynValueSelectorViewDataSource() = default;
    virtual int numberOfRowsInSelector(VynValueSelectorView& selector) = 0;
    // A new view for the value; the row's cell takes it, its own frame
    // placing it within the row.
    virtual std::unique_ptr<QWidget> viewForRowAtIndex(VynValueSelectorView& selector, int index) = 0;
    // The selection band in the picker's coordinates; read once.
    virtual QRect rectForSelectionInSelector(VynValueSelectorView& selector) = 0;
    virtual int rowHeightInSelector(VynValueSelectorView& selector) = 0;
    // Length of a row when the list runs left to right.
    virtual int rowWidthInSelector(VynValueSelectorView& selector) = 0;
};
