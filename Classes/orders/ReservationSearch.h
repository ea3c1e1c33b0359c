#pragma once
// The reservation search's list without a window: the entries the server
// found for a text, in its order, the row the user chose, and the labels
// of one result row.

#include "NSDingDClass.h"
#include "ReservationImports.h"

#include <QList>
#include <QRect>
#include <QString>

class ReservationSearch {
public:
    static constexpr int kRowHeight = 75;

    // One label of a result row: captions are black, values grey.
    struct Label {
        QRect frame;
        QString text;
        bool caption = false;
    };

    // Empties the list and the choice, then asks the server ("yudquery")
    // for the reservations matching the text, sent as typed. The list stays
    // empty when the exchange fails (the exchange has told the user). This
    // tablet's imports whose dishes have not reached their table come first
    // (ReservationImports): the server lists booked reservations only.
    bool search(const QString& text);

    const QList<NSDingDClass>& entries() const { return m_dings; }
    // -1 while nothing is chosen.
    int selectrow() const { return m_selectrow; }
    // Chooses a row; a row outside the list chooses nothing.
    void choose(int row);
    const NSDingDClass* chosen() const;
    // The unfinished import of the chosen row: it goes into its own table again.
    const ReservationImports::Entry* unfinished() const;

    // The three lines of captions and values of an entry's row.
    static QList<Label> rowLabels(const NSDingDClass& entry);

private:
    QList<NSDingDClass> m_dings;
    QList<ReservationImports::Entry> m_unfinished;
    int m_selectrow = -1;
};
