#pragma once
// What a TableView asks of its owner, like the tablet platform's table data
// source and delegate in one. Only the row count and the cell are required.

#include "IndexPath.h"

#include <QString>
#include <QWidget>
#include <memory>

class TableView;
class TableViewCell;

class TableViewDataSource {
public:
    enum class EditingStyle { None, Delete };
    // A header height the table works out itself: the header view's own
    // height, a standard height for a title, otherwise no header.
    static constexpr int kAutomaticHeight = -1;

    virtual ~TableViewDataSource() = default;

    virtual int numberOfSections(TableView&) { return 1; }
    virtual int numberOfRows(TableView&, int section) = 0;
    // Points; the table's rowHeight() when not given.
    virtual int heightForRow(TableView& table, const IndexPath& path);
    // A fresh cell, asked only while the row is on screen. The table owns
    // it; views placed with TableViewCell::placeView stay the data source's.
    virtual std::unique_ptr<TableViewCell> cellForRow(TableView&, const IndexPath& path) = 0;
    // Called before a cell is shown (a place for its background).
    virtual void willDisplayCell(TableView&, TableViewCell&, const IndexPath&) {}

    virtual int heightForHeader(TableView&, int /*section*/) { return kAutomaticHeight; }
    // The table owns the header view it is given.
    virtual std::unique_ptr<QWidget> viewForHeader(TableView&, int /*section*/) { return nullptr; }
    virtual QString titleForHeader(TableView&, int /*section*/) { return {}; }

    virtual void didSelectRow(TableView&, const IndexPath&) {}

    // Swipe to delete: the delete button is offered only for Delete rows,
    // and its press commits once.
    virtual EditingStyle editingStyleForRow(TableView&, const IndexPath&) { return EditingStyle::None; }
    virtual void commitEditing(TableView&, EditingStyle, const IndexPath&) {}
};
