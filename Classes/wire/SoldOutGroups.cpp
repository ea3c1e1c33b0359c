/*
 * Walks the lines once, cutting them into runs of a head and its followers, and sends each run
 * whole to one of two index lists.
 */
#include "SoldOutGroups.h"

SoldOutGroups::Outcome SoldOutGroups::take(const QList<Line>& lines) {
    Outcome out;
    for (qsizetype i = 0; i < lines.size();) {
        // A line without followers forms a group of one.
        qsizetype end = i + 1;
        while (end < lines.size() && lines[end].head == int(i)) ++end;
        qsizetype sold = i;
        while (sold < end && !lines[sold].soldOut) ++sold;
        QList<int>& to = sold == end ? out.kept : out.left;
        for (qsizetype k = i; k < end; ++k) to << int(k);
        if (sold < end) {
            const QString name = sold == i ? lines[i].name : lines[i].name + QStringLiteral("（%1）").arg(lines[sold].name);
            if (!out.soldOut.contains(name)) out.soldOut << name;
        }
        i = end;
    }
    return out;
}
