#include "OrderListViews.h"

#include "FitLabel.h"
#include "NSDeskClass.h"
#include "NSDishClass.h"
#include "NSServer.h"

#include <QLabel>

namespace OrderListViews {

QString interfaceName(int n) { return QStringLiteral("%1-%2.png").arg(NSServer::getInterfaceType()).arg(n); }

QLabel* label(QWidget* parent, const QRect& r, const QString& text, const QColor& colour, Qt::Alignment align,
              int size, const char* name) {
    auto* l = new FitLabel(text, parent);
    l->setGeometry(r);
    QFont f = l->font();
    f.setBold(true);
    f.setPixelSize(size);
    l->setFont(f);
    l->setAlignment(align | Qt::AlignVCenter);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, colour);
    l->setPalette(p);
    // Inside a table's viewport a label would draw with the Text role.
    l->setForegroundRole(QPalette::WindowText);
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (name) l->setObjectName(QString::fromLatin1(name));
    return l;
}

QRect columnRect(Column c, bool land) {
    // Each column ends where the next begins; in portrait the time ends
    // where the hasten key begins. The amount and the quantity take what
    // the keypads allow (9999.99 portions at 9999999.99) whole, from the
    // tastes' room (a row's pop-up shows its tastes whole).
    switch (c) {
    case Column::Number:
        return {5, 0, 25, 40};
    case Column::Name:
        return land ? QRect(60, 0, 210, 40) : QRect(50, 0, 120, 40);
    case Column::Tastes:
        return land ? QRect(270, 0, 150, 40) : QRect(170, 0, 100, 40);
    case Column::Quantity:
        return land ? QRect(420, 0, 110, 40) : QRect(270, 0, 90, 40);
    case Column::Price:
        return land ? QRect(530, 0, 130, 40) : QRect(360, 0, 118, 40);
    case Column::State:
        return land ? QRect(663, 0, 55, 40) : QRect(480, 0, 55, 40);
    case Column::Waiter:
        return land ? QRect(720, 0, 60, 40) : QRect(538, 0, 60, 40);
    case Column::Time:
        return land ? QRect(782, 0, 54, 40) : QRect(600, 0, 52, 40);
    }
    return {};
}

Qt::Alignment columnAlign(Column c) {
    switch (c) {
    case Column::Number:
        return Qt::AlignHCenter;
    case Column::Name:
    case Column::Tastes:
        return Qt::AlignLeft;
    default:
        return Qt::AlignRight;
    }
}

bool isFixedSetMember(const NSDeskClass& desk, const NSDishClass& line) {
    const DishPtr head = desk.headOf(line);
    return head && head->m_bFixedSet;
}

} // namespace OrderListViews
