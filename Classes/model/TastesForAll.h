#pragma once
// One choice of tastes and free words laid over many lines at once (the
// order list's new lines, a set meal's components).

#include "ModelTypes.h"

#include <QList>
#include <QString>
#include <QStringList>

class DishMenuLookup;
class NSATreeClass;
class NSDishClass;

namespace TastesForAll {

// Clears the marks of `tastes`, then marks and returns the tastes every one
// of `lines` has; without a line none is common. Entry 0 is the root.
QStringList markCommon(NSATreeClass& tastes, const QList<DishPtr>& lines);

// The tastes marked in `tastes`.
QStringList marked(const NSATreeClass& tastes);

// On `line`: the tastes that were common give way to those marked now, and
// the typed free words join it; a single space typed clears the line's free
// words instead. Answers the free words the menu remembers. Taste and method
// texts are `menu`'s.
QString apply(NSDishClass& line, const QStringList& common, const QStringList& marked, const QString& typed,
              const DishMenuLookup& menu);

} // namespace TastesForAll
