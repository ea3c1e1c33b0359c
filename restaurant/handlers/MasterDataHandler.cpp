// "query" (one master-data table, protected), "treedata" (lists of rows) and
// "getfile" (skin, movie and picture files).
#include "Handlers.h"

#include "NSEncDec.h"
#include "TabletSecret.h"
#include "TextUtil.h"

#include <QSet>
#include <QStringList>
#include <functional>
#include <vector>

namespace {

// One master-data table: its columns under the names the tablets ask for,
// in the order they are kept, and the columns appended after the asked ones
// (the tablets read them by position when the server supplies them).
struct TableDef {
    const char* name;
    const char* rowTag;
    std::vector<const char*> columns;  // every column, in its own order ("*")
    std::vector<const char*> trailing; // appended unless asked for
    // Fills one vector of values per row; a null QString leaves the attribute out.
    std::function<QList<QStringList>(Db&, const QString& menuId)> rows;
};

QString nullable(const Stmt& s, int col) { return s.isNull(col) ? QString() : s.text(col); }

QList<QStringList> selectRows(Db& db, const char* sql, int columns, const QString& bindValue = QString(),
                              bool bind = false) {
    QList<QStringList> out;
    Stmt s = db.prepare(sql);
    if (bind) s.bind(1, bindValue);
    while (s.step()) {
        QStringList r;
        for (int i = 0; i < columns; ++i) r << nullable(s, i);
        out << r;
    }
    return out;
}

QList<QStringList> dishRows(Db& db, const QString& menuId) {
    static const char* all = "SELECT id, code, quick_code, name, size, unit, price, category_id, market_price, "
                             "multi_method, methods, flags, method_prices, cost, margin, name2, name3 FROM dish "
                             "ORDER BY sort, id";
    static const char* ofMenu = "SELECT id, code, quick_code, name, size, unit, price, category_id, market_price, "
                                "multi_method, methods, flags, method_prices, cost, margin, name2, name3 FROM dish "
                                "WHERE id IN (SELECT dish_id FROM menu_dish WHERE menu_id = ?) ORDER BY sort, id";
    return menuId.isEmpty() ? selectRows(db, all, 17) : selectRows(db, ofMenu, 17, menuId, true);
}

// Categories in the order the tablets build their tree from: each top-level
// category followed by its sub-categories; for a menu only those holding its dishes.
QList<QStringList> categoryRows(Db& db, const QString& menuId) {
    const QList<QStringList> all =
        selectRows(db, "SELECT id, name, parent_id, sort FROM category ORDER BY sort, id", 4);
    QSet<QString> used;
    if (!menuId.isEmpty()) {
        Stmt s = db.prepare("SELECT DISTINCT d.category_id FROM dish d JOIN menu_dish m ON m.dish_id = d.id "
                            "WHERE m.menu_id = ?");
        s.bind(1, menuId);
        while (s.step()) used.insert(s.text(0));
    }
    QList<QStringList> out;
    for (const QStringList& top : all) {
        if (top[0] != top[2]) continue;
        QList<QStringList> subs;
        for (const QStringList& sub : all)
            if (sub[2] == top[0] && sub[0] != top[0] && (menuId.isEmpty() || used.contains(sub[0]))) subs << sub;
        if (!menuId.isEmpty() && subs.isEmpty() && !used.contains(top[0])) continue;
        out << top << subs;
    }
    return out;
}

const QList<TableDef>& tables() {
    static const QList<TableDef> defs = {
        {"yonghxx", "record", {"yonghxx_yhm", "yonghxx_qm", "yonghxx_mm", "yonghxx_zt"}, {"yonghxx_zt"},
         [](Db& db, const QString&) {
             // The third column is the description, never a password.
             return selectRows(db, "SELECT id, name, description, '1' FROM staff WHERE active = 1 ORDER BY sort, id", 4);
         }},
        {"caip", "row",
         {"cp_id", "cp_code", "cp_qcode", "cp_name", "cp_size", "cp_unit", "cp_price", "cp_cate", "cp_var",
          "cp_mzuof", "cp_azuof", "cp_flag", "cp_zfjg", "cp_cost", "cp_mll", "cp_name2", "cp_name3"},
         {"cp_flag", "cp_zfjg", "cp_cost", "cp_mll", "cp_name2", "cp_name3"},
         dishRows},
        {"stCategory", "record", {"uid", "ctname", "ctparentid", "ctorder"}, {}, categoryRows},
        {"ssdept", "record", {"uid", "dptName"}, {},
         [](Db& db, const QString&) { return selectRows(db, "SELECT id, name FROM room ORDER BY sort, id", 2); }},
        {"tuidyy", "record", {"tuidyy_id", "tuidyy_neir", "tuidyy_lx"}, {"tuidyy_lx"},
         [](Db& db, const QString&) {
             return selectRows(db, "SELECT id, text, type FROM reason ORDER BY sort, id", 3);
         }},
        {"zuot", "record", {"zuot_id", "zuot_mingc", "ZUOT_CANTID", "zuot_maxrs"}, {},
         [](Db& db, const QString&) {
             return selectRows(db, "SELECT d.id, d.name, d.room_id, d.max_guests FROM desk d "
                                   "JOIN room r ON r.id = d.room_id ORDER BY r.sort, d.sort, d.id", 4);
         }},
        {"zuotzt", "record", {"zuotzt_id", "zuotzt_mingc", "zuotzt_color"}, {},
         [](Db& db, const QString&) {
             return selectRows(db, "SELECT code, name, color FROM desk_state ORDER BY code", 3);
         }},
        {"stBom", "record", {"BmPuid", "BmCuid", "BmQty", "BmType", "BmShl", "BmTitle"}, {"BmTitle"},
         [](Db& db, const QString&) {
             return selectRows(db, "SELECT set_id, components, count, kind, extra, title FROM set_group "
                                   "ORDER BY set_id, sort, id", 6);
         }},
        {"stUnits", "record", {"unit_id", "unit_cpid", "unit_name", "unit_price"}, {},
         [](Db& db, const QString&) {
             return selectRows(db, "SELECT id, dish_id, name, price FROM dish_unit ORDER BY dish_id, id", 4);
         }},
        {"kouw", "record", {"kouw_id", "kouw_neir", "kouw_bz", "kouw_lb"}, {"kouw_lb"},
         [](Db& db, const QString&) {
             // Taste groups first in their sort order, each followed by its tastes;
             // cooking methods last.
             return selectRows(db,
                               "SELECT t.id, t.text, CASE WHEN t.is_method THEN '1' ELSE '0' END, t.group_id "
                               "FROM taste t LEFT JOIN taste g ON g.id = t.group_id "
                               "ORDER BY t.is_method, IFNULL(g.sort, t.sort), t.group_id, t.id <> t.group_id, "
                               "t.sort, t.id",
                               4);
         }},
    };
    return defs;
}

// The menu list with the settings the server pushes to each tablet, and the
// preset user's secret issued to this tablet just before.
QByteArray menuListDocument(Context& ctx, const QString& secret) {
    ReplyDoc doc;
    Db& db = ctx.db();
    doc.add("showdetailprice", db.setting("showdetailprice", QStringLiteral("YES")));
    QString user, deskName, lock = QStringLiteral("0");
    // The user goes out as the login id the preset login sends back.
    Stmt t = db.prepare("SELECT IFNULL(s.id, ''), IFNULL(d.name, ''), t.lock_desk FROM terminal t "
                        "LEFT JOIN staff s ON s.id = t.staff_id LEFT JOIN desk d ON d.id = t.desk_id WHERE t.uid = ?");
    t.bind(1, ctx.req.uid);
    if (t.step()) {
        user = t.text(0);
        deskName = t.text(1);
        lock = t.integer(2) ? QStringLiteral("1") : QStringLiteral("0");
    }
    doc.add("user", user);
    // Never a staff password: they are kept only as hashes.
    doc.add("pass", user.isEmpty() ? QString() : secret);
    doc.add("lockdesk", lock);
    doc.add("deskid", deskName);
    doc.add("compid", db.setting("compid", QStringLiteral("1")));
    Stmt r = db.prepare("SELECT id, title, prompt1, prompt2 FROM report ORDER BY sort, id");
    while (r.step()) {
        xmlNode* h = doc.add("htmcx", r.text(1));
        Xml::setAttr(h, "url", r.text(0));
        Xml::setAttr(h, "p1", r.text(2));
        Xml::setAttr(h, "p2", r.text(3));
    }
    Stmt m = db.prepare("SELECT id, name FROM menu ORDER BY sort, id");
    while (m.step()) {
        xmlNode* c = doc.add("caipu");
        Xml::setAttr(c, "id", m.text(0));
        Xml::setAttr(c, "name", m.text(1));
    }
    return doc.plain();
}

QByteArray tableDocument(const TableDef& def, const QStringList& fields, Db& db, const QString& menuId) {
    // Map each asked field to its column; then the trailing columns not asked for.
    QList<int> picks;
    auto indexOf = [&](const QString& f) {
        for (size_t i = 0; i < def.columns.size(); ++i)
            if (f.compare(QLatin1String(def.columns[i]), Qt::CaseInsensitive) == 0) return int(i);
        return -1;
    };
    for (const QString& f : fields) {
        if (f == QLatin1String("*")) {
            for (size_t i = 0; i < def.columns.size(); ++i) picks << int(i);
            continue;
        }
        const int i = indexOf(f);
        if (i < 0) throw Refusal(QStringLiteral("数据表 %1 没有字段 %2").arg(QLatin1String(def.name), f));
        picks << i;
    }
    for (const char* t : def.trailing) {
        const int i = indexOf(QLatin1String(t));
        if (!picks.contains(i)) picks << i;
    }
    ReplyDoc doc;
    for (const QStringList& row : def.rows(db, menuId)) {
        xmlNode* r = doc.add(def.rowTag);
        for (int k = 0; k < picks.size(); ++k) {
            const QString& v = row[picks[k]];
            if (!v.isNull()) Xml::setAttr(r, QStringLiteral("f%1").arg(k + 1).toLatin1().constData(), v);
        }
    }
    return doc.plain();
}

struct FileSet {
    const char* list;  // tree request name
    const char* kind;  // kind of the getfile request
    const char* store; // kind in the file table
};
// A file is sent a piece at a time as the client takes it.
constexpr qint64 kFilePiece = 64 * 1024;

// The rest of a file: while the client keeps up, one pooled connection holds
// it open in one read transaction; when the client lags, both are given back
// and the file is opened again for the next piece, unless it changed.
class FileReader final : public FilePieces {
public:
    FileReader(StorePool& pool, qint64 id, qint64 size, qint64 version)
        : m_pool(pool), m_id(id), m_size(size), m_version(version) {}
    ~FileReader() override { pause(); }

    std::optional<QByteArray> read(qint64 offset) override {
        if (offset >= m_size) return QByteArray();
        try {
            if (!m_blob && !open()) return std::nullopt;
            return m_blob->read(offset, int(std::min(m_size - offset, kFilePiece)));
        } catch (const DbError&) {
            pause();
            return std::nullopt;
        }
    }
    void pause() override {
        m_blob.reset();
        m_txn.reset();
        m_lease.reset();
    }

private:
    bool open() {
        m_lease.emplace(m_pool.acquire(StorePool::Reads::Files));
        m_txn.emplace(**m_lease);
        // A file replaced meanwhile would arrive mixed: the client is cut off instead.
        Stmt s = (*m_lease)->prepare("SELECT length(data), version FROM file WHERE id = ?");
        s.bind(1, m_id);
        if (!s.step() || s.integer(0) != m_size || s.integer(1) != m_version) {
            pause();
            return false;
        }
        m_blob = std::make_unique<Blob>(**m_lease, "file", "data", m_id);
        return true;
    }

    StorePool& m_pool;
    const qint64 m_id, m_size, m_version;
    std::optional<StorePool::Lease> m_lease;
    std::optional<ReadTxn> m_txn;
    std::unique_ptr<Blob> m_blob;
};

const FileSet kFileSets[] = {
    {"skindir", "png", "skin"},
    {"mediadir", "mpg", "media"},
    {"picdir", "bmp", "picture"},
};

} // namespace

Answer Handlers::query(Context& ctx) {
    const Xml::ReadNode* table = Xml::child(ctx.req.data, "table");
    const QString name = Xml::text(table).trimmed();
    const QString menuId = Xml::attr(table, "param1");
    QStringList fields;
    for (const QString& f : Xml::attr(table, "field").split(u',', Qt::SkipEmptyParts)) fields << f.trimmed();

    QByteArray plain;
    if (name.compare(QLatin1String("caipu"), Qt::CaseInsensitive) == 0) {
        ChangeTxn txn(ctx);
        plain = menuListDocument(ctx, TabletSecret::issue(ctx.db(), ctx.req.uid));
        txn.commit();
    } else {
        ReadTxn txn(ctx.db());
        const TableDef* def = nullptr;
        for (const TableDef& d : tables())
            if (name.compare(QLatin1String(d.name), Qt::CaseInsensitive) == 0) def = &d;
        if (!def) throw Refusal(QStringLiteral("没有数据表 %1").arg(name));
        plain = tableDocument(*def, fields, ctx.db(), menuId);
    }
    // The reply is the data file itself, protected under the tablet's identifier.
    return {Reply::protect(plain, ctx.req.uid.toUtf8()) + "</quorvin>"};
}

Answer Handlers::treeData(Context& ctx) {
    const QString list = ctx.req.param("param1");
    ReplyDoc reply;
    auto row = [&](const QString& code, const QString& text, const QString& stat) {
        xmlNode* r = reply.add("row", text);
        Xml::setAttr(r, "code", code);
        Xml::setAttr(r, "stat", stat);
    };
    ReadTxn txn(ctx.db());
    if (list == QLatin1String("rebate")) {
        Stmt s = ctx.db().prepare("SELECT id, name, rate FROM discount ORDER BY sort, id");
        while (s.step()) row(s.text(0), s.text(1), s.text(2));
    } else if (list == QLatin1String("Dailynew") || list == QLatin1String("Recommend")) {
        Stmt s = ctx.db().prepare("SELECT d.id, d.name, d.price FROM dish_list l JOIN dish d ON d.id = l.dish_id "
                                "WHERE l.list = ? ORDER BY l.sort, d.id");
        s.bind(1, list);
        while (s.step()) row(s.text(0), s.text(1), s.text(2));
    } else {
        const FileSet* set = nullptr;
        for (const FileSet& f : kFileSets)
            if (list == QLatin1String(f.list)) set = &f;
        if (!set) throw Refusal(QStringLiteral("没有列表 %1").arg(list));
        Stmt s = ctx.db().prepare("SELECT name, length(data), version FROM file WHERE kind = ? ORDER BY name");
        s.bind(1, set->store);
        while (s.step()) row(s.text(1), s.text(0), s.text(2));
    }
    return {reply.bytes()};
}

Answer Handlers::getFile(Context& ctx) {
    const QString name = ctx.req.param("param1").toUpper();
    const QString kind = ctx.req.param("param2").toLower();
    const FileSet* set = nullptr;
    for (const FileSet& f : kFileSets)
        if (kind == QLatin1String(f.kind)) set = &f;
    if (!set || !TextUtil::isSafeFileName(name)) throw Refusal(QStringLiteral("没有文件 %1").arg(name));
    // One connection a request: the pool's last must not wait for itself.
    ctx.releaseDb();
    const StorePool::Lease files = ctx.pool.acquire(StorePool::Reads::Files);
    Stmt s = files->prepare("SELECT id, length(data), version FROM file WHERE kind = ? AND upper(name) = ?");
    s.args(QString::fromLatin1(set->store), name);
    if (!s.step()) throw Refusal(QStringLiteral("没有文件 %1").arg(name));
    const qint64 id = s.integer(0), size = s.integer(1), version = s.integer(2);
    Answer a;
    a.bytes = Blob(*files, "file", "data", id).read(0, int(std::min(size, kFilePiece)));
    if (QLatin1String(set->store) == QLatin1String("picture") && name.endsWith(QLatin1String(".BMP"))) {
        // Pictures travel with their first 1024 bytes enciphered under the tablet's identifier.
        const qsizetype n = std::min<qsizetype>(a.bytes.size(), 1024);
        const QByteArray head = NSEncDec().Decrypt(a.bytes.left(n), ctx.req.uid.toUtf8());
        a.bytes.replace(0, n, head);
    }
    if (size > kFilePiece) a.file = std::make_shared<FileReader>(ctx.pool, id, size, version);
    return a;
}
