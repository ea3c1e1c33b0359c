#pragma once
// The owner of a selection dialog. It tells its lists apart by the dialog's
// tag, reads the answer from the dialog (m_pos, the marks of its own tree,
// m_writeText) and closes the dialog itself: fade-out, removal and deletion
// are the owner's, with deleteLater, as the dialog's touch handler is still
// running when it calls.

class NSSelectDlg {
public:
    virtual ~NSSelectDlg() = default;
    // OK was pressed.
    virtual void SelectDlgOk() = 0;
    // "Up" was pressed at the top level.
    virtual void SelectDlgCancel() = 0;
};
