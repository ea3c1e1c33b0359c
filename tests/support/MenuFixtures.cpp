#include "MenuFixtures.h"

#include "DataFile.h"
#include "NSEncDec.h"
#include "NSServer.h"

#include <QDir>
#include <QStringList>

namespace menufixtures {

namespace {

using Rows = DataFile::Rows;
const QString N; // a column the row leaves out

Rows categories() {
    return {
        {"10", "热菜", "10", "001"}, {"11", "海鲜", "10", "002"}, {"12", "小炒", "10", "003"},
        {"20", "汤羹", "20", "004"}, {"30", "酒水", "30", "005"}, {"31", "啤酒", "30", "006"},
    };
}

// f1 id, f2 code, f3 quick code, f4 name, f5 size, f6 unit, f7 price, f8 category,
// f9 price kind, f10 several methods, f11 methods, f12 flags, f13 surcharges,
// f14 cost, f15 margin, f16 second name, f17 third name.
Rows dishes() {
    return {
        {"1001", "C1", "QBFL", "全部标志", "大", "份", "88", "10", "0", "1", "Z1,Z2", "511", "2,3", "40", "55", "Every flag",
         "三名"},
        {"1002", "C2", "TCA", "套餐甲", "", "套", "128", "11", "1", "0", "", "257", "", "60", "53", "Set A", ""},
        {"1003", "C3", "XCRS", "小炒肉丝", "", "例", "32", "12", "0", "1", "Z1"},
        {"1004", "C4", "FQDT", "番茄蛋汤", "", "份", "18", "20", " 1", "01", "", "16", "", "5", "72", "", ""},
        {"1005", "C5", "WLB", "无类别菜", "", "份", "10", "99", "01", "1", "", "12", "", "", "", "", ""},
        {"1006", "C6", "MYLB", "没有类别", "", "瓶", "8", N, "2", "1", "", "0x40", "", "", "", "", ""},
        {"3101", "C7", "qdpj", "青岛啤酒", "", "瓶", "12", "31", "0", "1", "", "", "", "", "", "", ""},
    };
}

Rows tastes() {
    return {
        {"K1", "辣度", "0", "K1"}, {"K11", "微辣", "0", "K1"}, {"K12", "中辣", "0", "K1"}, {"Z1", "清蒸", "1"},
        {"Z2", "红烧", "1", "K1"}, {"K9", "走葱", "0", "KX"}, {"K5", "少盐", "0"},
    };
}

Rows users() {
    return {{"1001", "张三", "领班", "1"}, {"1002", "李四", "服务员"}, {"1003", "王五", "收银", "0"}};
}

Rows reasons() { return {{"01", "上错菜", "01"}, {"02", "赠送", "02"}, {"03", "催菜", "03"}, {"04", "客人取消"}}; }

Rows setComponents() {
    return {
        {"1002", "1003", "1", "0", "0", "主菜"},
        {"1002", "1004,1;1005,1;", "1", "1", "0", "汤品"},
        {"1001", "1003", "2", "0", "0"},
        {"1001", "1004", "1", "0", "0"},
    };
}

Rows units() { return {{"1", "1001", "大份", "48"}, {"2", "1001", "小份", "18"}, {"3", "1003", "半份"}}; }

struct File {
    const char* name;
    const char* rowName;
    Rows rows;
};

QList<File> fullMenu() {
    return {{"stCategory.dat", "record", categories()}, {"caip.dat", "row", dishes()},
            {"kouw.dat", "record", tastes()},           {"yonghxx.dat", "record", users()},
            {"tuidyy.dat", "record", reasons()},        {"stBom.dat", "record", setComponents()},
            {"stUnits.dat", "record", units()}};
}

// The damaged folder: the category file has a sub-category first and one whose
// parent does not exist, the dish file is cut off in the middle of its
// Base64, the taste file is random bytes, and the other files have rows with
// missing and extra attributes.
QList<File> damagedMenu() {
    return {
        {"stCategory.dat", "record", {{"5", "孤儿", "4", "0"}, {"10", "热菜", "10", "1"}, {"77", "无父", "66", "2"}, {N, N, N, N}}},
        {"caip.dat", "row", dishes()},
        {"yonghxx.dat", "record", {{"1001"}, {N, "无编号", N, N}, {"1003", "王五", "收银", "0", "多余", "x"}}},
        {"tuidyy.dat", "record", {{"01", "上错菜", "01", "多余"}, {}}},
        {"stBom.dat", "record", {{"1002"}, {}}},
        {"stUnits.dat", "record", {{"1", "1001"}, {"2", "1001", "小份", "18", "extra"}}},
    };
}

QByteArray randomBytes(int n, quint32 seed) {
    QByteArray b(n, '\0');
    for (int i = 0; i < n; ++i) {
        seed = seed * 1664525u + 1013904223u;
        b[i] = char(seed >> 24);
    }
    return b;
}

bool writeRaw(const QString& path, const QByteArray& bytes) { return NSServer().dataWriterToFile(path, bytes); }

bool writeFolder(const QString& dir, const QList<File>& files) {
    bool ok = QDir().mkpath(dir);
    for (const File& f : files)
        ok = DataFile::write(dir + "/" + f.name, f.rowName, f.rows, QByteArray(kKey)) && ok;
    return ok;
}

// A fuzz input: mode byte, then the files' deciphered texts separated by 0xFF.
QByteArray fuzzInput(char mode, const QList<File>& files) {
    QByteArray out(1, mode);
    const QStringList names = fuzzFileNames();
    for (int i = 0; i < names.size(); ++i) {
        if (i) out += char(0xFF);
        for (const File& f : files)
            if (names[i] == QLatin1String(f.name)) out += DataFile::build(f.rowName, f.rows);
    }
    return out;
}

} // namespace

QStringList fuzzFileNames() {
    return {"stCategory.dat", "caip.dat", "kouw.dat", "yonghxx.dat", "tuidyy.dat", "stBom.dat", "stUnits.dat"};
}

bool writeAll(const QString& root) {
    bool ok = writeFolder(root + "/menudb/full", fullMenu());

    const QString damaged = root + "/menudb/damaged";
    ok = writeFolder(damaged, damagedMenu()) && ok;
    const QByteArray dishFile = NSEncDec::protect(DataFile::build("row", dishes()), kKey);
    ok = writeRaw(damaged + "/caip.dat", dishFile.left(dishFile.size() / 2 + 1)) && ok;
    ok = writeRaw(damaged + "/kouw.dat", randomBytes(700, 7)) && ok;

    const QString seeds = root + "/fuzz/fuzz_menudb";
    ok = QDir().mkpath(seeds) && ok;
    ok = writeRaw(seeds + "/full", fuzzInput(0, fullMenu())) && ok;
    ok = writeRaw(seeds + "/damaged", fuzzInput(0, damagedMenu())) && ok;
    ok = writeRaw(seeds + "/per-menu", fuzzInput(2, fullMenu())) && ok;
    QByteArray raw(1, char(1));
    raw += dishFile.left(200);
    raw += char(0xFF);
    raw += dishFile;
    ok = writeRaw(seeds + "/protected", raw) && ok;
    return ok;
}

} // namespace menufixtures
