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

// The columns of a row, left to right; the captions over the list stand in
// the same frames.
enum class Column { Number, Name, Tastes, Quantity, Price, State, Waiter, Time };
inline constexpr Column kColumns[] = {Column::Number, Column::Name,  Column::Tastes, Column::Quantity,
                                      Column::Price,  Column::State, Column::Waiter, Column::Time};
// Where a column stands in a row, and how its texts align there.
QRect columnRect(Column c, bool landscape);
Qt::Alignment columnAlign(Column c);

// A line of an expanded fixed set: the set is taken or left whole.
bool isFixedSetMember(const NSDeskClass& desk, const NSDishClass& line);

} // namespace OrderListViews
