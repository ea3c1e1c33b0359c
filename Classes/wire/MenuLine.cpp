/*
 * Derives from the menu what an order line may be and cost, and why one is refused. check() takes
 * a single line through its group, weighing, unit, price, tastes and surcharge, and returns the
 * first fault it meets. checkSet() looks at a set's members together, as a flow of dish quantities
 * into the set's groups. The checks use the same helpers a line is made with, such as price() and
 * methodsSurcharge(), so a change to one of these moves both sides. No state is kept between
 * calls: the menu is passed in each time.
 */
#include "MenuLine.h"

#include "MenuPrice.h"
#include "NumberLimits.h"
#include "TextUtil.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <vector>

namespace {

using Dish = MenuView::Dish;
using Kind = MenuLine::Kind;
using Field = MenuLine::Field;
using Fault = MenuLine::Fault;

const QString kTimes = QStringLiteral("\u00d7");

// A null value tells text() to print the reason alone, so a figure that is null is turned into an
// empty, non-null one here.
Fault fault(Field f, const QString& value, const QString& why) { return {f, value.isNull() ? QString("") : value, why}; }
Fault sentence(Field f, const QString& why) { return {f, QString(), why}; }

// An empty list splits into one empty id, not into none, so callers have to skip or refuse empty
// ids.
QStringList methodIds(const Dish& d) { return d.methodIds.split(u','); }
// Matched to methodIds() by position: with ids "7,9" and prices "3;0,5;1", method 9 has the price
// text "5;1".
QStringList methodPrices(const Dish& d) { return d.methodPrices.split(u','); }

// The position of a method among the dish's (its price text's position), -1 none.
qsizetype methodAt(const Dish& d, const QString& id) {
    if (id.isEmpty()) return -1;
    return methodIds(d).indexOf(id);
}

// An entry as the menu names it: its text, or itself.
QString entryText(const MenuView& menu, const QString& id) {
    const std::optional<MenuView::Entry> e = menu.entry(id);
    return e ? e->text : id;
}

// QStringList::value gives a null text past the end, so a price list shorter than the id list is
// no out-of-range access.
QString priceTextAt(const Dish& d, qsizetype k) { return k < 0 ? QString() : methodPrices(d).value(k); }

bool priceOpen(const Dish& d) { return d.marketPrice || d.typedIn; }

bool sentMenuPrice(const QString& price) {
    // Compared as text after trimming: blanks count as no price sent, while "-1.0" counts as a
    // price.
    const QString p = price.trimmed();
    return p.isEmpty() || p == QLatin1String("-1");
}

QString quantityText(qint64 hundredths) { return TextUtil::fmtNum(double(hundredths) / 100.0); }

// The dish ids a set-meal row names: one id, or the first element of each
// ";" item.
QStringList rowDishes(const MenuView::Group& g) {
    QStringList out;
    // "12,1;15,2" gives 12 and 15; a row with a lone id has no separator and gives that id. Empty
    // items, as after a trailing ";", are dropped.
    for (const QString& item : g.components.split(u';')) {
        const QString id = item.section(u',', 0, 0).trimmed();
        if (!id.isEmpty()) out << id;
    }
    return out;
}

// Largest flow through a small network of whole capacities (Edmonds-Karp):
// how much of each dish's quantity the set's groups can hold.
class Flow {
public:
    // The capacities are a square table, row "from" and column "to". It starts at 0, so two nodes
    // never joined by add() carry nothing.
    explicit Flow(int nodes) : m_n(nodes), m_cap(size_t(nodes) * size_t(nodes), 0) {}
    void add(int from, int to, qint64 cap) { m_cap[idx(from, to)] += cap; }
    qint64 residual(int from, int to) const { return m_cap[idx(from, to)]; }
    // Each round finds a shortest path that still has capacity and fills it to its narrowest link.
    // It ends because every round moves at least one whole unit.
    void run(int source, int sink) {
        for (;;) {
            std::vector<int> parent(size_t(m_n), -1);
            // The source is its own parent, which marks it as visited and keeps the search from
            // entering it again.
            parent[size_t(source)] = source;
            std::vector<int> queue{source};
            for (size_t q = 0; q < queue.size() && parent[size_t(sink)] < 0; ++q) {
                const int u = queue[q];
                for (int v = 0; v < m_n; ++v)
                    if (parent[size_t(v)] < 0 && m_cap[idx(u, v)] > 0) {
                        parent[size_t(v)] = u;
                        queue.push_back(v);
                    }
            }
            // With no path to the sink left, the flow is the largest possible, and residual() can
            // be read.
            if (parent[size_t(sink)] < 0) return;
            qint64 push = std::numeric_limits<qint64>::max();
            for (int v = sink; v != source; v = parent[size_t(v)])
                push = std::min(push, m_cap[idx(parent[size_t(v)], v)]);
            for (int v = sink; v != source; v = parent[size_t(v)]) {
                m_cap[idx(parent[size_t(v)], v)] -= push;
                // The way back gains what the way forward loses, so a later path can undo an
                // earlier choice. If dish A filled group 1 and dish B fits only there, B's path
                // moves A over to group 2.
                m_cap[idx(v, parent[size_t(v)])] += push;
            }
        }
    }

private:
    size_t idx(int a, int b) const { return size_t(a) * size_t(m_n) + size_t(b); }
    int m_n;
    std::vector<qint64> m_cap;
};

} // namespace

MenuLine::Kind MenuLine::kindOf(bool set, bool addOn, bool member) {
    // The set flag goes before the member flag, so a row with both is a head. An add-on flag
    // without either of them leaves the line Plain.
    if (set) return addOn ? Kind::AddOnHead : Kind::Set;
    if (member) return addOn ? Kind::AddOn : Kind::Component;
    return Kind::Plain;
}

QString MenuLine::fieldName(Field f) {
    switch (f) {
    case Field::Kind: return QStringLiteral("套餐或配菜");
    case Field::Weighed: return QStringLiteral("称重");
    case Field::Unit: return QStringLiteral("单位");
    case Field::Price: return QStringLiteral("价格");
    case Field::Tastes: return QStringLiteral("口味做法");
    case Field::Surcharge: return QStringLiteral("加价");
    case Field::Group: return QStringLiteral("所属套餐");
    }
    return QString();
}

QString MenuLine::text(const Fault& f, const QString& dishName) {
    if (f.value.isNull()) return f.why;
    return QStringLiteral("%1 的%2 %3 无效：%4").arg(dishName, fieldName(f.field), f.value, f.why);
}

// ---- units and prices ---------------------------------------------------------------------

std::optional<QString> MenuLine::unitPrice(const Dish& dish, const QList<MenuView::Unit>& extra, const QString& unit,
                                           float medium, float large) {
    const QString u = unit.isEmpty() ? dish.unit : unit;
    // A dish with extra units is sold in those and its own: the last of
    // the name gives the price, as the unit list of the dish form does.
    if (!extra.isEmpty()) {
        // Starting from the dish's own price and overwriting it lets an extra unit that has the
        // same name as the dish's own unit win.
        std::optional<QString> price;
        if (u == dish.unit) price = dish.price;
        for (const MenuView::Unit& e : extra)
            if (e.name == u) price = e.price;
        return price;
    }
    if (u == dish.unit) return dish.price;
    // A dish with an empty id gets no medium or large portion, even when it is sold in the regular
    // unit.
    if (dish.unit != MenuPrice::kRegular || dish.id.isEmpty()) return std::nullopt;
    if (u == MenuPrice::kMedium) return MenuPrice::portionPrice(dish.price, medium);
    if (u == MenuPrice::kLarge) return MenuPrice::portionPrice(dish.price, large);
    return std::nullopt;
}

std::optional<QString> MenuLine::unitPrice(const MenuView& menu, const Dish& dish, const QString& unit) {
    return unitPrice(dish, menu.extraUnits(dish.id), unit, menu.portionFactor(false), menu.portionFactor(true));
}

bool MenuLine::chargedWhole(Kind headKind, const QString& headPrice) {
    // A set priced 0 is not charged as a whole, so its dishes keep their own prices; nor is a head
    // with add-ons, whatever its price.
    return headKind == Kind::Set && !MenuPrice::isZero(headPrice);
}

namespace {

// Inside a set priced as a whole the dishes it names cost 0.
bool insidePrice(const MenuView& menu, const MenuLine::Line& line, const MenuLine::Head* head) {
    // The head may be null and is tested before it is read.
    return line.kind == Kind::Component && head && MenuLine::chargedWhole(head->kind, head->price) &&
           MenuLine::names(menu, head->dishId, line.dishId);
}

} // namespace

// Never refuses: a wrong price sent is handed back for check() to judge. For a dish listed at 18
// inside a priced set that names it, "" becomes "0", but a sent "18" stays "18".
QString MenuLine::price(const MenuView& menu, const Line& line, const Head* head) {
    const QString sent = line.price.trimmed();
    const std::optional<Dish> dish = menu.dish(line.dishId);
    if (!dish) return sent;
    if (insidePrice(menu, line, head)) return sentMenuPrice(sent) ? QStringLiteral("0") : sent;
    const std::optional<QString> listed = unitPrice(menu, *dish, line.unit);
    // In a unit the dish is not sold in, the dish's own price stands in, so the line still has a
    // price text.
    if (sentMenuPrice(sent)) return listed.value_or(dish->price);
    return sent;
}

// ---- cooking methods ----------------------------------------------------------------------

std::optional<double> MenuLine::methodCount(const QString& priceText, const QString& count) {
    // The flag after the ";" decides. For "5;0" no count gives 1 and "3" gives 3, but "0" is
    // refused. For "5;1" no count or "1" gives 1 and "2" is refused. For any other flag no count
    // gives 0 and "0" is allowed.
    const QString flag = MenuPrice::methodFlag(priceText);
    const QString c = count.trimmed();
    const bool asks = flag == u"0", one = flag == u"1";
    if (c.isEmpty()) return asks || one ? 1.0 : 0.0;
    if (NumberLimits::check(c, NumberLimits::Kind::Quantity) != NumberLimits::Verdict::Ok) return std::nullopt;
    const double value = TextUtil::doubleValue(c);
    // Compared in hundredths, so the test does not hang on the exact double, and the result is
    // exactly 1.0.
    if (one) return Money::hundredths(value) == 100 ? std::optional(1.0) : std::nullopt;
    if (asks && !(value > 0)) return std::nullopt;
    return value;
}

Money MenuLine::methodCost(const QString& priceText, const QString& count) {
    // A count no keypad of the method gives is priced as written; check() refuses it.
    const std::optional<double> n = methodCount(priceText, count);
    // Price text "5;0" without a count costs 5 times 1; a text without a flag and without a count
    // costs nothing.
    return Money::times(MenuPrice::methodPrice(priceText), n ? *n : TextUtil::doubleValue(count));
}

std::optional<Dish> MenuLine::addOnDish(const MenuView& menu, const QString& methodId) {
    if (methodId.isEmpty()) return std::nullopt;
    // Goes from id to entry text to the dish of that name. An id the menu has no entry for is
    // itself tried as a dish name.
    const std::optional<MenuView::Entry> e = menu.entry(methodId);
    return menu.dishNamed(e ? e->text : methodId);
}

bool MenuLine::takesAddOns(const MenuView& menu, const Dish& dish) {
    if (dish.addOns) return true;
    for (const QString& id : methodIds(dish))
        if (addOnDish(menu, id)) return true;
    return false;
}

bool MenuLine::namesAddOn(const MenuView& menu, const Dish& head, const Dish& dish) {
    for (const QString& id : methodIds(head)) {
        if (id.isEmpty()) continue;
        // Unlike addOnDish(), this compares against the given dish, so when two dishes share a
        // name the head's method accepts either.
        if (id == dish.id) return true;
        const std::optional<MenuView::Entry> e = menu.entry(id);
        if ((e ? e->text : id) == dish.name) return true;
    }
    return false;
}

// With methods "7,9" priced "3;0,5;1", tastes 7 and 9, and a count of 2 for method 7, the sum is 3
// times 2 plus 5 times 1, which is 11. It covers the whole line and is not multiplied by the
// line's quantity.
Money MenuLine::methodsSurcharge(const MenuView& menu, const Dish& dish, Kind kind, const QStringList& tastes,
                                 const QHash<QString, QString>& counts) {
    Money sum;
    QStringList seen;
    for (const QString& e : tastes) {
        const qsizetype k = methodAt(dish, e);
        // Plain tastes and free words are not among the dish's methods and cost nothing. A method
        // listed twice is charged once.
        if (k < 0 || seen.contains(e)) continue;
        seen << e;
        // An add-on dish is paid on its own line, so charging it here too would count it twice. A
        // set's dish has no such line, so there the method is charged.
        if (kind != Kind::Component && addOnDish(menu, e)) continue;
        sum += methodCost(priceTextAt(dish, k), counts.value(e));
    }
    return sum;
}

bool MenuLine::lacksMethod(const MenuView& menu, const Dish& dish, Kind kind, const QStringList& tastes,
                           int addOnLines) {
    if (kind == Kind::Component || !dish.mustMethod || addOnLines > 0) return false;
    bool offers = false;
    // A dish marked as needing a method but listing none has nothing to choose from, so the demand
    // is dropped.
    for (const QString& id : methodIds(dish)) offers = offers || !id.isEmpty();
    if (!offers) return false;
    // A plain taste does not meet the demand: the menu has an entry for it, but it is not a method
    // of this dish, so the search goes on.
    for (const QString& e : tastes) {
        if (e.isEmpty()) continue;
        // A method of its own, or free words in its place.
        if (methodAt(dish, e) >= 0 || !menu.entry(e)) return false;
    }
    return true;
}

// ---- sets ---------------------------------------------------------------------------------

bool MenuLine::composedOnPanel(const MenuView& menu, const Dish& set) {
    // A set that also takes add-ons is never composed on the panel, even when it is fixed.
    if (!set.set || set.addOns) return false;
    if (set.fixedSet) return true;
    // A ";" in a row means it lists several dishes to choose from; one such row is enough.
    for (const MenuView::Group& g : menu.groups(set.id))
        if (g.components.contains(u';')) return true;
    return false;
}

bool MenuLine::comesWithDishes(const MenuView& menu, const Dish& set) {
    return set.set && !set.addOns && !menu.groups(set.id).isEmpty();
}

bool MenuLine::names(const MenuView& menu, const QString& setId, const QString& dishId) {
    for (const MenuView::Group& g : menu.groups(setId))
        if (rowDishes(g).contains(dishId)) return true;
    return false;
}

// ---- the taste text -----------------------------------------------------------------------

std::optional<QHash<QString, QString>> MenuLine::countsInText(const MenuView& menu, const Dish& dish,
                                                              const QStringList& tastes, const QString& text) {
    // Filled only while a successful reading unwinds, so an attempt that fails leaves no counts
    // behind.
    QHash<QString, QString> counts;
    // Entry i is read at `at`: its name or itself, a method's "×count",
    // then "," before the next. A name may hold a ",": each way is tried.
    std::function<bool(qsizetype, qsizetype)> read = [&](qsizetype i, qsizetype at) -> bool {
        // The text must be used up along with the entries: words left over fail this reading. No
        // entries and an empty text match, with no counts.
        if (i == tastes.size()) return at == text.size();
        if (i > 0) {
            if (at >= text.size() || text[at] != u',') return false;
            ++at;
        }
        const QString& e = tastes[i];
        const std::optional<MenuView::Entry> known = menu.entry(e);
        QStringList names{e};
        // The entry's menu name is tried first, then the entry as written, and the second is
        // reached only if the rest of the text cannot be read after the first.
        if (known && known->text != e) names.prepend(known->text);
        const bool method = methodAt(dish, e) >= 0;
        for (const QString& name : std::as_const(names)) {
            if (QStringView(text).mid(at, name.size()) != name) continue;
            qsizetype end = at + name.size();
            QString count;
            if (method && QStringView(text).mid(end, 1) == kTimes) {
                // The count runs to the next comma or the end of the text. In "A×2,B" it is "2",
                // and reading goes on at the comma, which the next entry then steps over.
                const qsizetype stop = text.indexOf(u',', end + 1);
                count = text.mid(end + 1, (stop < 0 ? text.size() : stop) - end - 1);
                end = stop < 0 ? text.size() : stop;
            }
            if (read(i + 1, end)) {
                // The later entries have already stored theirs by now, so for a method listed
                // twice the count of its last place is kept.
                if (method && !counts.contains(e)) counts.insert(e, count);
                return true;
            }
        }
        return false;
    };
    if (!read(0, 0)) return std::nullopt;
    return counts;
}

// ---- the check ----------------------------------------------------------------------------

std::optional<Fault> MenuLine::check(const MenuView& menu, const Line& line, const Head* head) {
    // The order matters: later steps rely on the dish, head and listed price settled by earlier
    // ones, and only the first fault is reported.
    const std::optional<Dish> found = menu.dish(line.dishId);
    if (!found) return sentence(Field::Kind, QStringLiteral("菜品 %1 不在菜单上").arg(line.dishId));
    const Dish& dish = *found;
    const QString& name = dish.name;

    // What the line is in its group.
    std::optional<Dish> headDish;
    if (isMember(line.kind)) {
        // Past this point a member has a head, which the test for a given head near the end relies
        // on when it reads it.
        if (!head) return sentence(Field::Group, QStringLiteral("%1 没有跟在它的套餐或主菜后面").arg(name));
        headDish = menu.dish(head->dishId);
        // A head whose dish is not on the menu is shown by its id.
        const QString headName = headDish ? headDish->name : head->dishId;
        if (line.kind == Kind::Component && head->kind != Kind::Set)
            return sentence(Field::Kind, QStringLiteral("%1 跟在 %2 后面作为套餐内的菜品送来，但 %2 不是套餐")
                                             .arg(name, headName));
        if (line.kind == Kind::AddOn && !(headDish && namesAddOn(menu, *headDish, dish)))
            return sentence(Field::Kind, QStringLiteral("%1 不是 %2 的配菜").arg(name, headName));
        if (head->isVoid)
            return sentence(Field::Group, QStringLiteral("%1 所属的 %2 已整份退掉").arg(name, headName));
    } else if (line.kind == Kind::Set && !dish.set) {
        return sentence(Field::Kind, QStringLiteral("%1 在菜单上不是套餐，却作为套餐送来").arg(name));
    } else if (line.kind == Kind::AddOnHead && !takesAddOns(menu, dish)) {
        return sentence(Field::Kind, QStringLiteral("%1 在菜单上不带配菜，却作为带配菜的菜品送来").arg(name));
    }

    // The flag must agree both ways: a weighed dish sent as unweighed is refused just like the
    // reverse.
    if (line.weighed != dish.weighed)
        return fault(Field::Weighed, line.weighed ? QStringLiteral("1") : QStringLiteral("0"),
                     dish.weighed ? QStringLiteral("%1 按重量出售，数量待称重").arg(name)
                                  : QStringLiteral("%1 不按重量出售，不能待称重").arg(name));

    // The unit it is sold in, and its price there.
    const QString unit = line.unit.isEmpty() ? dish.unit : line.unit;
    const std::optional<QString> listed = unitPrice(menu, dish, line.unit);
    // A typed-in dish may go on without a listed price. The comparison below reads the listed
    // price only for dishes whose price is not open, and typed-in dishes are open, so it is set
    // there.
    if (!listed && !dish.typedIn) return fault(Field::Unit, line.unit, QStringLiteral("该菜品没有这个单位"));
    const QString sent = line.price.trimmed();
    const bool inside = insidePrice(menu, line, head);
    // Without a price of its own the line takes the menu's through price(), so there is nothing to
    // compare.
    if (!sentMenuPrice(sent)) {
        if (inside) {
            if (!MenuPrice::isZero(sent))
                return fault(Field::Price, sent, QStringLiteral("%1 是套餐 %2 内的菜品，价格应为 0")
                                                     .arg(name, headDish ? headDish->name : head->dishId));
        } else if (priceOpen(dish)) {
            // An open price has no menu figure to match, so only its sign is checked; 0 is
            // allowed.
            if (Money::fromText(sent) < Money())
                return fault(Field::Price, sent, QStringLiteral("价格不能小于 0"));
        } else if (!MenuPrice::samePrice(sent, *listed)) {
            if (line.kind == Kind::Component && headDish)
                return fault(Field::Price, sent,
                             QStringLiteral("%1 不是套餐 %2 的菜品，按菜单价格 %3 计价").arg(name, headDish->name, *listed));
            return fault(Field::Price, sent, QStringLiteral("%1（%2）的菜单价格是 %3，请同步数据后重新点菜")
                                                 .arg(name, unit, *listed));
        }
    }
    const QString unitPriceTaken = price(menu, line, head);

    // Its tastes and methods.
    for (const QString& e : line.tastes) {
        const qsizetype k = methodAt(dish, e);
        if (k >= 0) {
            // The same exception as in methodsSurcharge(): what is refused here is what that sum
            // leaves out, so no such method goes unpaid.
            if (line.kind != Kind::Component && addOnDish(menu, e))
                return fault(Field::Tastes, e,
                             QStringLiteral("%1 是一道菜，应作为配菜另起一行").arg(entryText(menu, e)));
            if (!methodCount(priceTextAt(dish, k), line.counts.value(e)))
                return fault(Field::Tastes, entryText(menu, e) + kTimes + line.counts.value(e),
                             QStringLiteral("这个做法的数量应为 %1")
                                 .arg(MenuPrice::methodFlag(priceTextAt(dish, k)) == u"1"
                                          ? QStringLiteral("1")
                                          : QStringLiteral("大于 0 的数量")));
        } else if (const std::optional<MenuView::Entry> entry = menu.entry(e); entry && entry->method) {
            // Only an entry the menu marks as a method is refused. Plain tastes and words the menu
            // does not know pass.
            return fault(Field::Tastes, e, QStringLiteral("%1 没有做法 %2").arg(name, entry->text));
        }
    }
    // A dish typed in when ordering is what the waiter types it to be.
    if (!dish.typedIn && lacksMethod(menu, dish, line.kind, line.tastes, line.addOnLines))
        return sentence(Field::Tastes, QStringLiteral("%1 须选做法").arg(name));

    // The surcharge: its methods and an extra charge a keypad gives.
    const Money methods = methodsSurcharge(menu, dish, line.kind, line.tastes, line.counts);
    // What the methods do not explain is the extra charge. With methods of 6, a surcharge of 8
    // leaves 2 and passes, while 5 leaves -1 and is refused unless the dish is typed in.
    const Money extra = line.surcharge - methods;
    const Money most = Money::fromCents(NumberLimits::largestHundredths(NumberLimits::Kind::Money));
    // For a typed-in dish the extra charge may go as far below 0 as above it.
    const Money least = dish.typedIn ? -most : Money();
    if (extra > most)
        return fault(Field::Surcharge, line.surcharge.text(),
                     QStringLiteral("超过所选做法的加价 %1 与最大附加费 %2 之和 %3")
                         .arg(methods.text(), most.text(), (methods + most).text()));
    if (extra < least) {
        if (dish.typedIn)
            return fault(Field::Surcharge, line.surcharge.text(),
                         QStringLiteral("低于可输入的最小附加费 %1").arg(least.text()));
        return fault(Field::Surcharge, line.surcharge.text(),
                     methods.isZero() ? QStringLiteral("加价不能小于 0")
                                      : QStringLiteral("少于所选做法的加价 %1").arg(methods.text()));
    }

    // A member of its group.
    if (line.kind == Kind::Component && headDish && !names(menu, headDish->id, dish.id) &&
        composedOnPanel(menu, *headDish))
        return sentence(Field::Group, QStringLiteral("%1 不是套餐 %2 的菜品，这个套餐只能在它的各组中选")
                                          .arg(name, headDish->name));
    // Both the unit price taken and the surcharge must be 0, so a free dish with a paid method is
    // refused as well.
    if (isMember(line.kind) && head->given &&
        !(MenuPrice::isZero(unitPriceTaken) && line.surcharge.isZero()))
        return sentence(Field::Group, QStringLiteral("%1 所属的 %2 已赠送，不能再加收费的菜品")
                                          .arg(name, headDish ? headDish->name : head->dishId));
    return std::nullopt;
}

namespace {

// How much of each dish's quantity (hundredths) the set's groups hold for
// `sets` hundredths of sets: what is left over, per dish.
QList<qint64> leftOver(const QList<MenuView::Group>& groups, const QStringList& dishes, const QList<qint64>& held,
                       qint64 sets) {
    // Nodes are numbered source, dishes, groups, sink. Two dishes and three groups give 0, then 1
    // and 2, then 3 to 5, then 6, which makes seven nodes.
    const int source = 0, firstDish = 1, firstGroup = firstDish + int(dishes.size()),
              sink = firstGroup + int(groups.size());
    Flow flow(sink + 1);
    for (qsizetype d = 0; d < dishes.size(); ++d) flow.add(source, firstDish + int(d), held[d]);
    for (qsizetype g = 0; g < groups.size(); ++g) {
        // A group of 2 in 3 sets holds 2 times 300, which is 600 hundredths or 6 portions. A
        // negative number is taken as 0.
        flow.add(firstGroup + int(g), sink, qint64(std::max(0, TextUtil::intValue(groups[g].number))) * sets);
        const QStringList named = rowDishes(groups[g]);
        // The link is as wide as the dish's whole quantity, so it never limits; only the group's
        // own capacity does. A dish in several groups may be split among them.
        for (qsizetype d = 0; d < dishes.size(); ++d)
            if (named.contains(dishes[d])) flow.add(firstDish + int(d), firstGroup + int(g), held[d]);
    }
    flow.run(source, sink);
    QList<qint64> left;
    // What is still open on the link from the source found no group; 0 means the dish fits
    // entirely.
    for (qsizetype d = 0; d < dishes.size(); ++d) left << flow.residual(source, firstDish + int(d));
    return left;
}

} // namespace

std::optional<MenuLine::MemberFault> MenuLine::checkSet(const MenuView& menu, const Head& head,
                                                        const QList<Line>& members) {
    if (!chargedWhole(head.kind, head.price)) return std::nullopt;
    const std::optional<Dish> set = menu.dish(head.dishId);
    // A set the menu lacks has no groups to measure against.
    if (!set) return std::nullopt;
    const QList<MenuView::Group> groups = menu.groups(set->id);
    // Hundredths keep part quantities whole for the flow: 1.5 sets become 150.
    const qint64 sets = Money::hundredths(head.qty);
    // The dishes the groups name, each with what its lines hold, and what
    // the groups naming it hold at most.
    QStringList dishes;
    QList<qint64> held, room;
    QList<int> named; // the members counted, in order
    for (int i = 0; i < members.size(); ++i) {
        const Line& m = members[i];
        // Add-ons and extra dishes the groups do not name take no room in them.
        if (m.kind != Kind::Component || !names(menu, set->id, m.dishId)) continue;
        named << i;
        if (!dishes.contains(m.dishId)) {
            dishes << m.dishId;
            held << 0;
            qint64 r = 0;
            // The most this dish could have if it had its groups to itself. With groups of 1 and 2
            // naming it, 2 sets give 200 plus 400, which is 600.
            for (const MenuView::Group& g : groups)
                if (rowDishes(g).contains(m.dishId)) r += qint64(std::max(0, TextUtil::intValue(g.number))) * sets;
            room << r;
        }
        // Several lines of one dish add up, since the groups limit the dish and not the line.
        held[dishes.indexOf(m.dishId)] += Money::hundredths(m.qty);
    }
    bool fits = true;
    // The whole set is tried first; the search for a line to name starts only when something is
    // left over.
    for (qint64 left : leftOver(groups, dishes, held, sets)) fits = fits && left == 0;
    if (fits) return std::nullopt;
    const auto nameOf = [&](const QString& id) {
        const std::optional<Dish> d = menu.dish(id);
        return d ? d->name : id;
    };
    // A dish beyond what its groups hold on its own: its last line.
    for (qsizetype d = 0; d < dishes.size(); ++d) {
        if (held[d] <= room[d]) continue;
        // Later lines overwrite earlier ones, so the index ends at the dish's last line. One
        // exists, because a dish enters the list only through a counted member.
        int member = -1;
        for (int i : named)
            if (members[i].dishId == dishes[d]) member = i;
        return MemberFault{member, sentence(Field::Group, QStringLiteral("%1 超出套餐 %2 可含的数量：%3 套最多含 %4，这里有 %5")
                                                              .arg(nameOf(dishes[d]), set->name, quantityText(sets),
                                                                   quantityText(room[d]), quantityText(held[d])))};
    }
    // Else the line with which the dishes no longer fit, in their order.
    QList<qint64> upTo(dishes.size(), 0);
    // Lines are added one by one until something is left over. With A and B, one of each, in a
    // single group of 1 for one set, each fits alone; after A nothing is left, after B 100 is, so
    // B's line is named. By the last line the sums equal the full quantities, already known not to
    // fit.
    for (int i : named) {
        upTo[dishes.indexOf(members[i].dishId)] += Money::hundredths(members[i].qty);
        bool still = true;
        for (qint64 left : leftOver(groups, dishes, upTo, sets)) still = still && left == 0;
        if (still) continue;
        return MemberFault{i, sentence(Field::Group, QStringLiteral("%1 与同组的菜品合计超出套餐 %2 各组可选的数量（%3 套）")
                                                         .arg(nameOf(members[i].dishId), set->name, quantityText(sets)))};
    }
    return std::nullopt;
}
