#pragma once
// The new-dish and recommended lists: a category without an id whose dishes
// are those a list file names, in its order.

#include "NSCplbTreeClass.h"

#include <QByteArray>

class SpecialDishList {
public:
    static constexpr const char* kDailyNewName = "新菜";
    static constexpr const char* kRecommendName = "特色菜";
    static constexpr const char* kDailyNewFile = "Dailynew.dat";
    static constexpr const char* kRecommendFile = "Recommend.dat";

    // The pseudo category named `name` holding, for each <row code=""> of the
    // document's first <data>, every menu dish with that id. Unreadable bytes
    // give an empty category.
    static CplbTreePtr build(const QString& name, const QByteArray& document, const QList<CaipPtr>& menu);
    // Whether the node is one of these lists (named so, without an id).
    static bool isList(const NSCplbTreeClass* node, const QString& name);
};
