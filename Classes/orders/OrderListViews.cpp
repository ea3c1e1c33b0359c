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

bool isFixedSetMember(const NSDeskClass& desk, const NSDishClass& line) {
    const DishPtr head = desk.headOf(line);
    return head && head->m_bFixedSet;
}

} // namespace OrderListViews
