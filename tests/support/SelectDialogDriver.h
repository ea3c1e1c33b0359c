#pragma once
// Drives the selection dialog as a person does: taps down to an entry of its
// tree through the rooms above it, paging on where the entry is not on the
// page shown.

#include "NSATreeClass.h"
#include "UISelectViewController.h"
#include "VirtualButton.h"

#include <QList>
#include <QRectF>
#include <functional>

namespace testutil {

// Taps down to entry `k` with `tap` (a tap at a place of the dialog).
// Answers 0, or the entry on the way that no page showed.
inline int tapDownTo(UISelectViewController* d, int k, const std::function<void(QWidget*, const QRectF&)>& tap) {
    const auto tree = d->m_tree();
    QList<int> path;
    // From the level the dialog shows now.
    for (int e = k; e > 0 && e != d->m_parent(); e = tree->m_pid[e]) path.prepend(e);
    for (int e : path) {
        bool found = false;
        for (int page = 0; page <= d->m_maxpage() + 1 && !found; ++page) {
            for (int b = 0; b < UISelectViewController::kPageSize; ++b) {
                if (d->m_bt(b)->m_tag() != e) continue;
                tap(d, d->m_bt(b)->location());
                found = true;
                break;
            }
            if (!found) d->OnButtonNext();
        }
        if (!found) return e;
    }
    return 0;
}

} // namespace testutil
