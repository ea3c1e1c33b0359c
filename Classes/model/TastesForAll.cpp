/*
 * Spreads one choice of tastes over several lines. markCommon marks the shared codes and returns
 * them; the caller keeps that list, because apply needs it beside the later result of marked to
 * tell which tastes were unmarked.
 */
#include "TastesForAll.h"

#include "NSATreeClass.h"
#include "NSDishClass.h"

#include <algorithm>

namespace TastesForAll {

QStringList markCommon(NSATreeClass& tastes, const QList<DishPtr>& lines) {
    tastes.ClearAllCheck();
    QStringList common;
    // all_of is true for an empty range, so without this return every taste would be marked.
    if (lines.isEmpty()) return common;
    for (int e = 1; e < tastes.m_length && e < tastes.m_code.size() && e < tastes.m_uint.size(); ++e) {
        const QString& code = tastes.m_code[e];
        if (!std::all_of(lines.cbegin(), lines.cend(), [&](const DishPtr& l) { return l->FindKouwID(code); }))
            continue;
        tastes.m_uint[e] = 1;
        common << code;
    }
    return common;
}

QStringList marked(const NSATreeClass& tastes) {
    QStringList out;
    for (int e = 1; e < tastes.m_length && e < tastes.m_code.size() && e < tastes.m_uint.size(); ++e)
        if (tastes.m_uint[e] == 1) out << tastes.m_code[e];
    return out;
}

QString apply(NSDishClass& line, const QStringList& common, const QStringList& marked, const QString& typed,
              const DishMenuLookup& menu) {
    // With common A, B and marked B, C, a line holding A, B, D keeps D here; B and C are added
    // next.
    line.m_KouwArray.removeIf([&](const QString& k) { return common.contains(k); });
    for (const QString& code : marked) line.AddKouwID(code + u',');
    // Two spaces do not match and are added as free words.
    const bool clearWords = typed == QLatin1String(" ");
    // Exactly the free words go: a taste code inside a word stays.
    if (clearWords) line.DelKouwID(line.GetKouwDefine(menu));
    const QString freeWords = clearWords ? QString("") : typed;
    line.AddKouwID(freeWords + u',');
    line.CreateKouwString(menu);
    return freeWords;
}

} // namespace TastesForAll
