#pragma once
// Whether a dish can be ordered today, as the restaurant's sold-out list
// says: the one answer that every screen offering a dish, every road that
// adds a line and the send ask. The list is the menu database's sold-out
// table (code the dish id, state the portions left, "0" for none); a dish's
// first entry decides, a dish without one can be ordered. The list itself is
// brought from the server by SoldOutRefresh and the table re-reads, and goes
// into the database through take() alone, which never lets an older list
// replace a newer one.

#include "ModelTypes.h"
#include "SoldOutGroups.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <memory>

class NSATreeClass;
class NSCaipDBClass;
class NSDishClass;

class SoldOutList {
public:
    // Over the table given (none: nothing is sold out).
    explicit SoldOutList(const NSATreeClass* table) : m_table(table) {}
    // The list of a menu database (the terminal's current one:
    // NSServer::getSoldOut).
    static SoldOutList of(const NSCaipDBClass* db);

    // The dish is listed with no portion left.
    bool isSoldOut(const QString& dishId) const;
    // The portions left of a listed dish that can still be ordered ("3");
    // null for a dish that is not listed, is sold out or has no count.
    QString left(const QString& dishId) const;

    // The first sold-out dish among the lines that join a table together:
    // a line, the dishes of its set (m_ExDishs, while the set is composed or
    // shown) and the add-on lines its cooking methods make. Null when every
    // one can be ordered. Every road that adds a dish asks this before it
    // adds anything.
    const NSDishClass* refused(const NSDishClass& line, const QList<DishPtr>& addOns = {}) const;
    const NSDishClass* refused(const QList<DishPtr>& lines) const;
    // Lines as a table lists them (heads followed by their members), as the
    // sold-out group rule reads them under this list.
    QList<SoldOutGroups::Line> groupLines(const QList<DishPtr>& lines) const;
    // Takes out of `lines` every group that holds no sold-out dish, in
    // order, and answers them; the other groups stay, and `names` receives
    // them as the waiter knows them, each once (SoldOutGroups).
    QList<DishPtr> takeOrderable(QList<DishPtr>& lines, QStringList* names = nullptr) const;

    // ---- the list's age ----
    // One entry of a list as the server sends it.
    struct Entry {
        QString code, name, state;
    };
    // The stamp of a list asked for now: every later ask has a larger one.
    static quint64 ask();
    // The list asked for at `asked` becomes the database's, unless the list
    // the database holds was asked for later (a reply that was overtaken
    // changes nothing). Answers whether it was taken.
    static bool take(NSCaipDBClass& db, const QList<Entry>& entries, quint64 asked);
    // A database built anew (a sync, a download) holds the list of the one
    // it replaces, with its age: the dishes run out are the same.
    static void carry(const NSCaipDBClass& from, NSCaipDBClass& to);

private:
    // The state of the dish's entry; null when it has none.
    QString state(const QString& dishId) const;

    const NSATreeClass* m_table;
};
