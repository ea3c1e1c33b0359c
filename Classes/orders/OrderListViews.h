#pragma once
// Views and checks the order list's files share (UIDishLViewController*.cpp).

#include "ModelTypes.h"

#include <QColor>
#include <QRect>
#include <QString>

class QLabel;
class QWidget;

namespace OrderListViews {

inline const QColor kGrey(100, 100, 100);

// An application picture of the current interface type ("<type>-<n>.png").
QString interfaceName(int n);

// A bold label of the list that lets touches through to the row under it.
QLabel* label(QWidget* parent, const QRect& r, const QString& text, const QColor& colour, Qt::Alignment align,
              int size = 18, const char* name = nullptr);

// A line of an expanded fixed set: the set is taken or left whole.
bool isFixedSetMember(const NSDeskClass& desk, const NSDishClass& line);

} // namespace OrderListViews
