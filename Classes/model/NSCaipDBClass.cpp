/*
 * Reads the menu files into lists and trees and answers lookups over them. loadDB drives the
 * loaders: the menu id picks the category file, the categories become a tree, and each dish then
 * goes into m_CaipArray and onto the nodes of its category. Without a category file a built-in
 * demo menu fills the same structures. Lookups mostly scan these lists in order; the quick search
 * and the lookup across all listed menus build their own caches at first use.
 */
#include "NSCaipDBClass.h"

#include "DataFile.h"
#include "ProtectedFile.h"
#include "SoldOutList.h"
#include "TextUtil.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>
#include <utility>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

// An empty path stands for an unknown folder or a refused menu id and counts as no file, which
// lets the loaders go on to their next fallback.
bool fileExists(const QString& path) { return !path.isEmpty() && QFile::exists(path); }

// One dish of a menu's dish file (17 columns, the flags in the twelfth).
CaipPtr dishFromRecord(const QStringList& f) {
    auto c = std::make_shared<NSCaipClass>();
    c->Clear();
    // Columns are counted from 1 here but from 0 in f. A null text means the record lacks the
    // attribute, and the field then keeps what Clear gave it.
    auto take = [&f](int column, QString& field) {
        if (!f[column - 1].isNull()) field = f[column - 1];
    };
    take(1, c->m_strID);
    take(2, c->m_strCode);
    take(3, c->m_strCXDM);
    take(4, c->m_strName);
    take(5, c->m_strFenl);
    take(6, c->m_strDanw);
    take(7, c->m_strPrice);
    take(8, c->m_strCategory);
    // Anything but "1" gives 0, a missing attribute too, so Clear's -1 never survives a load and a
    // dish priced "0" shows 时价 only when the file marks it.
    c->m_iPrice = f[8] == u"1" ? 1 : 0;
    c->m_iMultizuof = f[9] == u"1" ? 1 : 0;
    take(11, c->m_strZuofID);
    // Each field keeps its bit in place: 70 is 0x46, which sets m_bCustom to 2, m_bVarQty to 4 and
    // m_bRebate to 0x40 and leaves the other flag fields 0.
    const int flags = TextUtil::intValue(f[11]);
    c->m_bisSet = flags & 0x1;
    c->m_bCustom = flags & 0x2;
    c->m_bVarQty = flags & 0x4;
    c->m_iMustzuof = flags & 0x8;
    c->m_Digits = flags & 0x20;
    c->m_bRebate = flags & 0x40;
    c->m_bAddOn = flags & 0x80;
    c->m_bFixedSet = flags & 0x100;
    take(13, c->m_strZfjiag);
    take(14, c->m_strCost);
    take(15, c->m_strMLL);
    take(16, c->m_strName2);
    take(17, c->m_strName3);
    return c;
}

} // namespace

NSCaipDBClass::NSCaipDBClass(DataFolder folder)
    : m_Units(std::make_shared<NSATreeClass>()), m_AllUnits(std::make_shared<NSATreeClass>()),
      m_kouws(std::make_shared<NSATreeClass>()), m_users(std::make_shared<NSATreeClass>()),
      m_SellOut(std::make_shared<NSATreeClass>()), m_Tuidyy(std::make_shared<NSATreeClass>()),
      m_Bom(std::make_shared<NSATreeClass>()),
      m_rebate(std::make_shared<NSATreeClass>()), m_BomTitles{TextUtil::emptyText()}, m_folder(std::move(folder)) {}

QString NSCaipDBClass::menuFilePath(const QString& prefix, const QString& caipuID) const {
    // The id comes from the server's menu list or from "now.dat": it may only
    // name a file inside the data folder.
    if (!TextUtil::isSafeFileName(caipuID)) return QString();
    return dataFile(prefix + caipuID + QStringLiteral(".dat"));
}

QString NSCaipDBClass::firstListedMenuId() const {
    return m_AllCaip.isEmpty() ? QString() : m_AllCaip.first().section(QLatin1Char(','), 0, 0);
}

// ---------------------------------------------------------------- loading

bool NSCaipDBClass::loadDB() {
    // The order matters: the id names the files, and the category tree must stand before
    // loadDBCaip hangs dishes on it. The loaders from loadDBKwzf on append without emptying, so a
    // second loadDB on the same object would repeat their rows.
    loadNowCaipuID();
    // False means the demo menu was built instead; the other files are then left unread, and
    // loadDB reports false as well.
    if (!loadDBCplb(selectCaipuID)) return false;
    loadDBCaip(selectCaipuID);
    loadDBKwzf();
    loadDBUsers();
    loadDBTuidyy();
    loadDBBom();
    m_SellOut->RemoveAll();
#ifdef __GLIBC__
    // What reading the files took and gave back stays with the allocator
    // otherwise: the program would keep its size at the load's peak.
    malloc_trim(0);
#endif
    return true;
}

bool NSCaipDBClass::loadNowCaipuID() {
    QFile f(dataFile(QStringLiteral("now.dat")));
    if (f.fileName().isEmpty() || !f.open(QIODevice::ReadOnly)) {
        // A null id, unlike an empty one, tells saveNowCaipuID that there is nothing to store.
        selectCaipuID = QString();
        return true;
    }
    QStringDecoder dec(m_folder.enc);
    const QString id = dec.decode(f.readAll());
    selectCaipuID = TextUtil::nonNull(id);
    return true;
}

bool NSCaipDBClass::saveNowCaipuID() {
    // With no menu known the stored id stays as it is, and that counts as success.
    if (selectCaipuID.isNull()) return true;
    const QString path = dataFile(QStringLiteral("now.dat"));
    if (path.isEmpty()) return false;
    // A sync resets the id twice (on the new menu list and in the rebuild),
    // and a durable write waits for the disk: the same bytes are not written again.
    QFile stored(path);
    // The size limit keeps an unexpectedly large file from being read whole just for this
    // comparison; such a file is simply replaced.
    if (stored.open(QIODevice::ReadOnly) && stored.size() < 4096 &&
        stored.readAll() == QByteArray(QStringEncoder(m_folder.enc).encode(selectCaipuID)))
        return true;
    return ProtectedFile::writeBytes(path, QStringEncoder(m_folder.enc).encode(selectCaipuID));
}

// The id is taken by value because loadDB passes selectCaipuID itself, which the fallback below
// may reassign. The files are tried in turn: the menu's own "stc" file, the common stCategory.dat,
// then that of the first listed menu.
bool NSCaipDBClass::loadDBCplb(QString caipuID) {
    rootCplbTrees.clear();
    isOneLevel = true;
    // The cursor carries the position in the tree from one insertion to the next, so it has to be
    // reset together with the tree it belongs to.
    m_cplbCursor.reset();

    QString path = menuFilePath(QStringLiteral("stc"), caipuID);
    if (!fileExists(path)) {
        path = dataFile(QStringLiteral("stCategory.dat"));
        if (!fileExists(path) && !m_AllCaip.isEmpty()) {
            // Switching the current menu here makes loadDB, which passes selectCaipuID on
            // afterwards, read the dishes of the same menu as the categories.
            selectCaipuID = firstListedMenuId();
            path = menuFilePath(QStringLiteral("stc"), selectCaipuID);
        }
    }
    if (!fileExists(path)) {
        loadDefalutCaip();
        return false;
    }

    const DataFile file = DataFile::read(path, "record", m_folder.key);
    for (int i = 0; i < file.count(); ++i) {
        const QStringList f = file.columns(i, 4);
        auto cplb = std::make_shared<NSCplbClass>();
        cplb->m_strUid = TextUtil::nonNull(f[0]);
        cplb->m_strCtname = TextUtil::nonNull(f[1]);
        cplb->m_strCtparentid = TextUtil::nonNull(f[2]);
        cplb->m_strCtorder = TextUtil::nonNull(f[3]);
        NSCplbTreeClass::addCplbTreeToCplbTrees(std::make_shared<NSCplbTreeClass>(std::move(cplb)), rootCplbTrees,
                                                m_cplbCursor, &isOneLevel);
    }
    return true;
}

// Empties the dish list and the unit table but not the dishes already hung on the category nodes,
// so the tree has to be rebuilt with loadDBCplb before a reload, or its nodes would hold dishes
// twice.
bool NSCaipDBClass::loadDBCaip(QString caipuID) {
    m_CaipArray.clear();
    m_AllUnits->RemoveAll();

    QString path = menuFilePath(QString(), caipuID);
    if (!fileExists(path)) {
        path = dataFile(QStringLiteral("caip.dat"));
        if (!fileExists(path) && !m_AllCaip.isEmpty()) {
            selectCaipuID = firstListedMenuId();
            path = menuFilePath(QString(), selectCaipuID);
        }
    }
    // Only the rows' texts, never a tree of the whole file: a large menu's
    // tree costs several times the dishes made from it.
    DataFile::Rows rows = path.isEmpty() ? DataFile::Rows() : DataFile::rows(path, "row", 17, m_folder.key);

    // The unit table and the category nodes are looked up once per distinct
    // text, which keeps a large menu linear in its size.
    QSet<QString> units(m_AllUnits->m_code.cbegin(), m_AllUnits->m_code.cend());
    // The plain pointers stay good because the tree owns the nodes and does not change during this
    // loop.
    QHash<QString, QList<NSCplbTreeClass*>> nodes;
    m_CaipArray.reserve(rows.size());

    for (QStringList& row : rows) {
        // Each row's texts go with the dish made from it.
        const QStringList f = std::exchange(row, QStringList());
        const CaipPtr c = dishFromRecord(f);
        m_CaipArray.append(c);
        if (!units.contains(c->m_strDanw)) {
            m_AllUnits->AddItem(c->m_strDanw, c->m_strDanw, TextUtil::emptyText());
            units.insert(c->m_strDanw);
        }
        // A dish whose record has no category attribute is still in m_CaipArray, so searches find
        // it, but it hangs on no node.
        if (!f[7].isNull()) {
            auto it = nodes.find(c->m_strCategory);
            // An empty answer is stored too, so a category that matches no node is looked up once
            // and not again for each of its dishes.
            if (it == nodes.end())
                it = nodes.insert(c->m_strCategory, NSCplbTreeClass::nodesForCategory(c->m_strCategory, rootCplbTrees));
            for (NSCplbTreeClass* n : *it) n->caips.append(c);
        }
    }
    return true;
}

// Builds the taste tree from a flat file by following the cursor of m_kouws. Records A (category
// A), B (category A), C (category A) give A under the root, B under A because A was the previous
// record, and C beside B because A is still the parent. A category seen earlier but left since is
// found by its id.
bool NSCaipDBClass::loadDBKwzf() {
    const DataFile file = DataFile::read(dataFile(QStringLiteral("kouw.dat")), "record", m_folder.key);
    QString previous = TextUtil::emptyText(); // id of the last record that named a taste category
    QString parent = TextUtil::emptyText();   // the taste category the next sibling belongs to
    NSATreeClass& t = *m_kouws;
    for (int i = 0; i < file.count(); ++i) {
        const QStringList f = file.columns(i, 4);
        NSKouwClass k;
        k.m_strKouwid = TextUtil::nonNull(f[0]);
        k.m_strKouw = TextUtil::nonNull(f[1]);
        if (f[2] == u"1") {
            // A cooking method goes into m_KwzfArray alone; it touches neither the tree nor
            // previous and parent, so it may stand between the tastes of one category.
            k.m_bZuof = true;
        } else if (f[3].isNull()) {
            t.AddItem(k.m_strKouwid, k.m_strKouw, TextUtil::emptyText());
        } else {
            hasKouwC = true;
            const QString& cat = f[3];
            k.m_strCtparentid = cat;
            if (cat == k.m_strKouwid) {
                t.AddChild(0, k.m_strKouwid, k.m_strKouw, TextUtil::emptyText());
                parent = TextUtil::emptyText();
            } else if (cat == previous && t.m_iPos < t.m_length) {
                // Only under a row that exists: the first record would otherwise be its own parent.
                t.AddChild(k.m_strKouwid, k.m_strKouw, TextUtil::emptyText());
                parent = previous;
            } else if (cat == parent) {
                t.AddItem(k.m_strKouwid, k.m_strKouw, TextUtil::emptyText());
            } else if (const int row = t.FindID(cat); row >= 0) {
                t.AddChild(row, k.m_strKouwid, k.m_strKouw, TextUtil::emptyText());
                parent = k.m_strKouwid;
            } else {
                // The category names no row so far, so the taste goes directly under the root
                // instead of being lost.
                t.AddChild(0, k.m_strKouwid, k.m_strKouw, TextUtil::emptyText());
                parent = TextUtil::emptyText();
            }
            previous = k.m_strKouwid;
        }
        m_KwzfArray.append(k);
    }
    return true;
}

bool NSCaipDBClass::loadDBUsers() {
    const DataFile file = DataFile::read(dataFile(QStringLiteral("yonghxx.dat")), "record", m_folder.key);
    for (int i = 0; i < file.count(); ++i) {
        const QStringList f = file.columns(i, 4);
        const int row =
            m_users->AddItem(TextUtil::nonNull(f[0]), TextUtil::nonNull(f[1]), TextUtil::nonNull(f[3]));
        // The third column is the description and the fourth the state, so they are taken out of
        // file order. The row exists in m_str1 already, since an append extends every column.
        m_users->m_str1[row] = TextUtil::nonNull(f[2]);
    }
    return true;
}

bool NSCaipDBClass::loadDBTuidyy() {
    const DataFile file = DataFile::read(dataFile(QStringLiteral("tuidyy.dat")), "record", m_folder.key);
    for (int i = 0; i < file.count(); ++i) {
        const QStringList f = file.columns(i, 3);
        m_Tuidyy->AddItem(TextUtil::nonNull(f[0]), TextUtil::nonNull(f[1]), TextUtil::nonNull(f[2]));
    }
    return true;
}

bool NSCaipDBClass::loadDBBom() {
    const DataFile bom = DataFile::read(dataFile(QStringLiteral("stBom.dat")), "record", m_folder.key);
    for (int i = 0; i < bom.count(); ++i) {
        const QStringList f = bom.columns(i, 6);
        // Record n is row n of every column; its caption stays on its own row.
        const int row =
            m_Bom->AddChild(0, TextUtil::nonNull(f[3]), TextUtil::nonNull(f[2]), TextUtil::nonNull(f[4]));
        m_Bom->m_str1[row] = TextUtil::nonNull(f[0]);
        m_Bom->m_str2[row] = TextUtil::nonNull(f[1]);
        // Makes the caption land at index row whatever the list held before. For the first record
        // row is 1 and the list holds just the root's entry, so nothing is padded or cut and the
        // caption becomes entry 1.
        while (m_BomTitles.size() < row)
            m_BomTitles.append(TextUtil::emptyText());
        m_BomTitles.resize(row);
        m_BomTitles.append(TextUtil::nonNull(f[5]));
    }
    const DataFile units = DataFile::read(dataFile(QStringLiteral("stUnits.dat")), "record", m_folder.key);
    for (int i = 0; i < units.count(); ++i) {
        const QStringList f = units.columns(i, 4);
        // Codes are not checked for duplicates: a dish with several extra units has several rows,
        // of which FindID answers the first.
        m_Units->AddItem(TextUtil::nonNull(f[1]), TextUtil::nonNull(f[2]), TextUtil::nonNull(f[3]));
    }
    return true;
}

// ---------------------------------------------------------------- demo menu

void NSCaipDBClass::addUnit(const QString& unit) {
    if (m_AllUnits->FindID(unit) < 0) m_AllUnits->AddItem(unit, unit, TextUtil::emptyText());
}

// Fills the same lists as the file loaders. The categories come first, since each dish is hung on
// the tree as it is made.
void NSCaipDBClass::loadDefalutCaip() {
    struct Cat {
        int number;
        const char16_t* name;
        const char16_t* order;
    };
    for (const Cat& c : {Cat{1, u"热菜", u"001"}, Cat{2, u"汤羹", u"002"}}) {
        auto cplb = std::make_shared<NSCplbClass>();
        // Gives "000001" and "000002"; the dishes below build m_strCategory with the same pattern,
        // and the two must stay alike for a dish to find its node.
        cplb->m_strUid = QStringLiteral("00000%1").arg(c.number);
        cplb->m_strCtname = QString::fromUtf16(c.name);
        cplb->m_strCtparentid = cplb->m_strUid;
        cplb->m_strCtorder = QString::fromUtf16(c.order);
        NSCplbTreeClass::addCplbTreeToCplbTrees(std::make_shared<NSCplbTreeClass>(std::move(cplb)), rootCplbTrees,
                                                m_cplbCursor, &isOneLevel);
    }

    struct Dish {
        const char16_t* code;
        const char16_t* name;
    };
    static const Dish hot[] = {
        {u"ZCHGBBF", u"翡翠花菇扒鲍脯"}, {u"HZXRJGC", u"黄焖蟹肉金钩翅"}, {u"MZAZXBY", u"秘制澳洲鲜鲍鱼"},
        {u"JPLXSLG", u"极品龙虾酸辣羹"}, {u"BHBGHSGY", u"百花北姑红烧官燕"}, {u"BFJHZGY", u"冰纷菊花炸桂鱼"},
        {u"DXB", u"东星斑"}, {u"YSJWX", u"游水基围虾"}, {u"HHX", u"红花蟹"}, {u"AZLX", u"澳洲龙虾"}, {u"ZY", u"鲫鱼"}};
    static const Dish soup[] = {
        {u"CCHZTGT", u"虫草花炖土鸽汤"}, {u"SSYRG", u"宋嫂鱼肉羹"}, {u"SRLHLT", u"是日老火例汤"}, {u"FTQ", u"佛跳墙"}};

    const QString portion = QStringLiteral("份");
    auto make = [&](const Dish& d, int id, int price, int category, int marker) {
        auto c = std::make_shared<NSCaipClass>();
        c->Clear();
        c->m_strID = QString::number(id);
        c->m_strCode = QStringLiteral("01001");
        c->m_strCXDM = QString::fromUtf16(d.code);
        c->m_strName = QString::fromUtf16(d.name);
        c->m_strName2 = c->m_strCXDM;
        c->m_strName3 = QStringLiteral("测试^") + QString::number(marker);
        c->m_strFenl = TextUtil::emptyText();
        c->m_strDanw = portion;
        c->m_strPrice = QString::number(price);
        c->m_strCategory = QStringLiteral("00000%1").arg(category);
        // Replaces Clear's -1, so the dish has a fixed price.
        c->m_iPrice = 0;
        c->m_iMultizuof = 1;
        c->m_strZuofID = QStringLiteral("00001,");
        // The bit's value as in a dish file's flags, not 1.
        c->m_bRebate = 0x40;
        c->m_strZfjiag = TextUtil::emptyText();
        c->m_strCost = QStringLiteral("0");
        c->m_strMLL = QStringLiteral("100");
        addUnit(portion);
        NSCplbTreeClass::addCaipToCplbTrees(c, rootCplbTrees);
        m_CaipArray.append(c);
    };
    // The bounds are the lengths of the two arrays. Ids and prices follow the index: the last hot
    // dish, n = 10, gets id 4011 and price 70; the last soup, n = 3, gets 9004 and 35.
    for (int n = 0; n < 11; ++n) make(hot[n], 4001 + n, 20 + 5 * n, 1, n + 1);
    for (int n = 0; n < 4; ++n) make(soup[n], 9001 + n, 20 + 5 * n, 2, n + 2);

    auto kouw = [](const char16_t* id, const char16_t* text, bool zuof) {
        NSKouwClass k;
        k.m_strKouwid = QString::fromUtf16(id);
        k.m_strKouw = QString::fromUtf16(text);
        k.m_bZuof = zuof;
        return k;
    };
    for (const NSKouwClass& k : {kouw(u"001", u"微辣", false), kouw(u"002", u"苏邦菜", false)}) {
        m_kouws->AddItem(k.m_strKouwid, k.m_strKouw, TextUtil::emptyText());
        m_KwzfArray.append(k);
    }
    // Added to the list but not to m_kouws, as for a cooking method read from a file. Its id is
    // the one the demo dishes name in m_strZuofID.
    m_KwzfArray.append(kouw(u"00001", u"温热", true));
}

// ---------------------------------------------------------------- lookups

namespace {
// The text holds the search text at some position; an empty search text is in every text.
inline bool holds(const QString& text, QStringView q) {
    return q.size() <= text.size() && (q.isEmpty() || QStringView(text).contains(q));
}
} // namespace

// Answers the cached text, rebuilt when the dishes differ. The cache shares the list's storage, so
// any write to m_CaipArray detaches it; an equal data pointer therefore proves the list unchanged
// at once, and only otherwise are the records compared one by one.
const NSCaipDBClass::SearchText& NSCaipDBClass::searchText() const {
    // The records it holds stay alive, so equal pointers are the same dishes.
    bool current = m_search && m_search->dishes.size() == m_CaipArray.size();
    if (current && m_search->dishes.constData() != m_CaipArray.constData())
        current = std::equal(m_CaipArray.cbegin(), m_CaipArray.cend(), m_search->dishes.cbegin());
    if (current) return *m_search;

    auto s = std::make_unique<SearchText>();
    s->dishes = m_CaipArray;
    s->ends.reserve(m_CaipArray.size());
    for (const CaipPtr& c : m_CaipArray) {
        // The NUL after each field keeps a match from running into the next one. A first dish
        // "ZY", "鲫鱼", "4011" takes 3 + 3 + 5 characters, so its end is 11, which is also where the
        // second dish starts.
        for (const QString* field : {&c->m_strCXDM, &c->m_strName, &c->m_strID}) {
            s->text.append(reinterpret_cast<const char16_t*>(field->constData()), size_t(field->size()));
            s->text.push_back(u'\0');
        }
        s->ends.append(qsizetype(s->text.size()));
    }
    m_search = std::move(s);
    return *m_search;
}

int NSCaipDBClass::GetCaipArrayBySQCode(const QString& text, QList<CaipPtr>& list) const {
    const QString q = text.toUpper();
    // Everything matches an empty text; the scan below needs a needle of at least one character to
    // move on and stop.
    if (q.isEmpty()) {
        list.append(m_CaipArray);
        return int(list.size());
    }
    if (q.contains(QChar(u'\0'))) {
        // Could match across the separators of the search text: test each field.
        for (const CaipPtr& c : m_CaipArray)
            if (holds(c->m_strCXDM, q) || holds(c->m_strName, q) || holds(c->m_strID, q)) list.append(c);
        return int(list.size());
    }
    // A match lies inside one field, since the search text holds no separator;
    // the dish is appended once and the scan goes on after its texts.
    const SearchText& s = searchText();
    const std::u16string_view all(s.text);
    const std::u16string_view needle(reinterpret_cast<const char16_t*>(q.constData()), size_t(q.size()));
    qsizetype dish = 0;
    // With ends 11 and 25, a match at 14 passes ends[0] and belongs to dish 1; the search resumes
    // at 25, so further matches in that dish are skipped. The dish index only moves forward, which
    // keeps the whole search one pass, and it stays in range because a match starts before the
    // last end.
    for (size_t at = all.find(needle); at != std::u16string_view::npos; at = all.find(needle, at)) {
        while (s.ends[dish] <= qsizetype(at)) ++dish;
        list.append(m_CaipArray[dish]);
        at = size_t(s.ends[dish]);
    }
    return int(list.size());
}

CaipPtr NSCaipDBClass::GetCaipFromID(const QString& id) const {
    for (const CaipPtr& c : m_CaipArray)
        if (c->m_strID == id) return c;
    return nullptr;
}

CaipPtr NSCaipDBClass::GetCaipFromAnyMenu(const QString& id) const {
    if (CaipPtr c = GetCaipFromID(id)) return c;
    // Read once and kept as long as this object, so m_AllCaip has to be filled before the first
    // lookup that misses the current menu. These dishes are records of their own and enter neither
    // m_CaipArray nor the category tree.
    if (!m_listedDishes) {
        m_listedDishes = std::make_unique<QHash<QString, CaipPtr>>();
        for (const QString& entry : m_AllCaip) {
            const DataFile file =
                DataFile::read(menuFilePath(QString(), entry.section(QLatin1Char(','), 0, 0)), "row", m_folder.key);
            for (int i = 0; i < file.count(); ++i) {
                const CaipPtr c = dishFromRecord(file.columns(i, 17));
                // The first menu of the list that has it.
                if (!m_listedDishes->contains(c->m_strID)) m_listedDishes->insert(c->m_strID, c);
            }
        }
    }
    // An id that no listed menu has gives a null pointer.
    return m_listedDishes->value(id);
}

CaipPtr NSCaipDBClass::GetCaipFromName(const QString& name) const {
    for (const CaipPtr& c : m_CaipArray)
        if (c->m_strName == name) return c;
    return nullptr;
}

bool NSCaipDBClass::IsCaipSellOut(const QString& id) const { return SoldOutList::of(this).isSoldOut(id); }

// A name without a user comes back unchanged, and so does an unknown id in the reverse lookup;
// callers cannot tell a miss from the result alone.
QString NSCaipDBClass::GetUserIDFromUserName(const QString& name) const { return m_users->GetIDFromName(name); }

QString NSCaipDBClass::GetUserNameFromUserID(const QString& id) const { return m_users->GetNameFromID(id); }

// Tells whether an id is known, which GetKouwNameByID cannot, since it answers an unknown id with
// the id itself.
bool NSCaipDBClass::FindKouwid(const QString& id) const {
    for (const NSKouwClass& k : m_KwzfArray)
        if (k.m_strKouwid == id) return true;
    return false;
}

QString NSCaipDBClass::GetKouwIDByName(const QString& name) const {
    for (const NSKouwClass& k : m_KwzfArray)
        if (k.m_strKouw == name) return k.m_strKouwid;
    return name;
}

QString NSCaipDBClass::GetKouwNameByID(const QString& id) const {
    for (const NSKouwClass& k : m_KwzfArray)
        if (k.m_strKouwid == id) return k.m_strKouw;
    return id;
}

// Counts the root row too. The columns are public and may be replaced singly, so the shortest of
// the three lengths bounds what bomRow may index.
int NSCaipDBClass::bomRows() const {
    if (!m_Bom) return 0;
    return int(std::min({qsizetype(m_Bom->m_length), m_Bom->m_str1.size(), m_Bom->m_str2.size()}));
}

NSCaipDBClass::BomRow NSCaipDBClass::bomRow(int row) const {
    if (row < 0 || row >= bomRows()) return {};
    // m_name is not part of that bound, so it is read with value(), which gives a null text past
    // its end.
    return {m_Bom->m_str1[row], m_Bom->m_str2[row], m_Bom->m_name.value(row)};
}
