// The real restaurant-server on loopback with a fresh demo database, driven
// the way the tablets drive it.
#include "DbPeek.h"
#include "DemoSkin.h"
#include "NSEncDec.h"
#include "Orders.h"
#include "ServerSuite.h"
#include "WireClient.h"

#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QStringEncoder>

#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace {

QStringList attrs(xmlNode* n, std::initializer_list<const char*> names) {
    QStringList out;
    for (const char* a : names) out << Xml::attr(n, a);
    return out;
}

// The rows of a table-contents reply, each as "gds|qty|stat|Set|Exp|pare-index".
struct TableRows {
    QList<xmlNode*> rows;
    Xml::Doc doc;
    QString rowId(int i) const { return Xml::attr(rows[i], "id"); }
    int indexOfId(const QString& id) const {
        for (int i = 0; i < rows.size(); ++i)
            if (Xml::attr(rows[i], "id") == id) return i;
        return -1;
    }
    QStringList summary() const {
        QStringList out;
        for (xmlNode* r : rows) {
            const QString pare = Xml::attr(r, "pare");
            out << QStringLiteral("%1|%2|%3|%4|%5|%6")
                       .arg(Xml::attr(r, "gds"), Xml::attr(r, "qty"), Xml::attr(r, "stat"), Xml::attr(r, "Set"),
                            Xml::attr(r, "Exp"), pare.isEmpty() ? QString("-") : QString::number(indexOfId(pare)));
        }
        return out;
    }
};

} // namespace

class EndToEnd : public ServerSuite<> {
protected:
    static int port() { return server->port(); }
    static QString db() { return server->dbPath(); }

    // A logged-in tablet.
    static std::unique_ptr<WireClient> tablet(const QString& uid, const QString& user = QStringLiteral("1001"),
                                              const QString& password = QStringLiteral("1234")) {
        auto c = std::make_unique<WireClient>(port(), uid);
        EXPECT_EQ(c->login(user, password), 0);
        return c;
    }
    static Xml::Doc good(WireClient& c, const WireRequest& r) {
        const QByteArray reply = c.exchange(r);
        EXPECT_FALSE(reply.isEmpty());
        EXPECT_FALSE(WireClient::isError(reply)) << qPrintable(WireClient::describe(reply));
        return XMLDocument(reply);
    }
    static QString refusal(WireClient& c, const WireRequest& r) {
        const QByteArray reply = c.exchange(r);
        EXPECT_TRUE(WireClient::isError(reply)) << reply.constData();
        return WireClient::describe(reply);
    }
    static TableRows table(WireClient& c, const QString& desk, const QString& waiter = QStringLiteral("1001")) {
        TableRows t;
        t.doc = good(c, updateMenuRequest(c.uid(), desk, QString(), waiter));
        t.rows = Xml::children(replyData(t.doc), "row");
        return t;
    }
    static QString openDesk(WireClient& c, const QString& desk, int guests = 4) {
        Xml::Doc d = good(c, openDeskRequest(c.uid(), desk, guests, QStringLiteral("1001")));
        EXPECT_EQ(Xml::childText(replyData(d), "deskid"), desk);
        EXPECT_EQ(Xml::childText(replyData(d), "state"), QStringLiteral("6"));
        return Xml::childText(replyData(d), "consumeid");
    }
    static xmlNode* deskOf(const Xml::Doc& states, const QString& id) {
        for (xmlNode* d : Xml::children(replyData(states), "desk"))
            if (Xml::attr(d, "f1") == id) return d;
        return nullptr;
    }
};

TEST_F(EndToEnd, LoginAnswersByCodeAndNeverAcceptsAWrongPassword) {
    struct Case {
        const char* user;
        const char* password;
        const char* key; // the tablet's company number
        int code;
    };
    const Case cases[] = {
        {"1001", "1234", "1", 0},   {"8001", "8888", "1", 0}, {"1001", "1234", "0", 0}, // no company number yet
        {"User", "", "0", 0},                                                          // the demo login
        {"1001", "4321", "1", 2},   {"1001", "", "1", 2},     {"nobody", "1234", "1", 1},
    };
    WireClient c(port(), QStringLiteral("login-test"));
    for (const Case& k : cases) {
        int count = -1;
        EXPECT_EQ(c.login(QString::fromUtf8(k.user), QString::fromUtf8(k.password), QString::fromUtf8(k.key), &count),
                  k.code)
            << k.user << "/" << k.password << " under " << k.key;
        if (k.code == 0) {
            EXPECT_GE(count, 1);
        }
    }
    // The options travel with every reply.
    WireRequest r = WireRequest::typed(820001, c.uid());
    r.set("waiterid", QString::fromLatin1(protectValue(QStringLiteral("1002"), QStringLiteral("1"))));
    r.set("password", QString::fromLatin1(protectValue(QStringLiteral("1234"), QStringLiteral("1"))));
    Xml::Doc d = good(c, r);
    EXPECT_EQ(Xml::childText(replyData(d), "ScaleMid"), QStringLiteral("2"));
    EXPECT_EQ(Xml::childText(replyData(d), "ScaleLarge"), QStringLiteral("3"));
    xmlNode* opt = Xml::child(replyData(d), "opt");
    EXPECT_EQ(Xml::attr(opt, "SendClose"), QStringLiteral("0"));
    EXPECT_EQ(Xml::attr(opt, "LongSocket"), QStringLiteral("0"));
    // Passwords are stored as salted hashes only.
    const QStringList hashes = dbRows(db(), QStringLiteral("SELECT password_hash FROM staff"), 1);
    ASSERT_EQ(hashes.size(), 5);
    for (const QString& h : hashes) {
        EXPECT_TRUE(h.startsWith(QStringLiteral("$y$"))) << qPrintable(h);
        EXPECT_FALSE(h.contains(QStringLiteral("1234")));
    }
    EXPECT_NE(hashes[1], hashes[2]); // same password, different salt
}

TEST_F(EndToEnd, APresetTabletGetsASecretThatLogsItsUserInThereAlone) {
    dbExec(db(), QStringLiteral("INSERT INTO terminal (uid, desk_id, staff_id, lock_desk) "
                                "VALUES ('preset-ipad', 'A03', '1002', 1)"));
    const QString staffHash = dbValue(db(), QStringLiteral("SELECT password_hash FROM staff WHERE id = '1002'"));
    ASSERT_FALSE(staffHash.isEmpty());
    WireClient tab(port(), QStringLiteral("preset-ipad"));
    WireClient other(port(), QStringLiteral("other-ipad"));
    // The menu list as the tablet's sync asks for it; no reply shows a staff password or its hash.
    auto menuList = [&](WireClient& c) {
        QByteArray raw;
        Xml::Doc d = c.query(QStringLiteral("caipu"), {"caipu_id", "caipu_mingc"}, QString(), &raw);
        const QByteArray plain = Xml::dump(d);
        for (const QByteArray& text : {raw, plain}) {
            EXPECT_FALSE(text.contains(staffHash.toUtf8()));
            EXPECT_FALSE(text.contains("$y$"));
            EXPECT_FALSE(text.contains(">1234<"));
        }
        return d;
    };

    Xml::Doc menus = menuList(tab);
    xmlNode* data = replyData(menus);
    EXPECT_EQ(Xml::childText(data, "user"), QStringLiteral("1002")) << "the login id, not the name";
    EXPECT_EQ(Xml::childText(data, "deskid"), dbValue(db(), QStringLiteral("SELECT name FROM desk WHERE id = 'A03'")));
    EXPECT_EQ(Xml::childText(data, "lockdesk"), QStringLiteral("1"));
    const QString secret = Xml::childText(data, "pass");
    EXPECT_EQ(secret.size(), 32);
    EXPECT_FALSE(dbValue(db(), QStringLiteral("SELECT secret_hash FROM terminal WHERE uid = 'preset-ipad'"))
                     .contains(secret));

    EXPECT_EQ(tab.login(QStringLiteral("1002"), secret), 0);
    EXPECT_EQ(other.login(QStringLiteral("1002"), secret), 2) << "another tablet";
    EXPECT_EQ(tab.login(QStringLiteral("1001"), secret), 2) << "another user";
    EXPECT_EQ(other.login(QStringLiteral("1002"), QStringLiteral("1234")), 0) << "the own password, anywhere";
    EXPECT_EQ(tab.login(QStringLiteral("1002"), QStringLiteral("1234")), 0);

    // A tablet without a preset user gets neither user nor secret.
    Xml::Doc plainList = menuList(other);
    EXPECT_EQ(Xml::childText(replyData(plainList), "user"), QString(""));
    EXPECT_EQ(Xml::childText(replyData(plainList), "pass"), QString(""));

    // Every sync brings a new secret; the one before stays good once more,
    // for a reply lost on the way, and older ones are gone.
    Xml::Doc second = menuList(tab);
    Xml::Doc third = menuList(tab);
    const QString s2 = Xml::childText(replyData(second), "pass"), s3 = Xml::childText(replyData(third), "pass");
    EXPECT_NE(s2, secret);
    EXPECT_NE(s3, s2);
    EXPECT_EQ(tab.login(QStringLiteral("1002"), s3), 0);
    EXPECT_EQ(tab.login(QStringLiteral("1002"), s2), 0);
    EXPECT_EQ(tab.login(QStringLiteral("1002"), secret), 2);

    // Another preset user for the tablet: the secret made for the first logs in neither.
    dbExec(db(), QStringLiteral("UPDATE terminal SET staff_id = '1003' WHERE uid = 'preset-ipad'"));
    EXPECT_EQ(tab.login(QStringLiteral("1003"), s3), 2);
    EXPECT_EQ(tab.login(QStringLiteral("1002"), s3), 2);
    dbExec(db(), QStringLiteral("DELETE FROM terminal WHERE uid = 'preset-ipad'"));
}

TEST_F(EndToEnd, SyncDeliversEveryMasterDataTableProtectedUnderTheTerminalId) {
    WireClient c(port(), QStringLiteral("sync-ipad"));
    struct Step {
        const char* table;
        QStringList fields;
        int rows;
        int columns; // attributes of the first row
    };
    const Step steps[] = {
        {"yonghxx", {"yonghxx_yhm", "yonghxx_qm", "yonghxx_mm"}, 5, 4},
        {"ssdept", {"uid", "dptName"}, 3, 2},
        {"tuidyy", {"tuidyy_id", "tuidyy_neir"}, 10, 3},
        {"zuot", {"zuot_id", "zuot_mingc", "ZUOT_CANTID", "zuot_maxrs"}, 20, 4},
        {"zuotzt", {"zuotzt_id", "zuotzt_mingc", "zuotzt_color"}, 4, 3},
        {"stBom", {"BmPuid", "BmCuid", "BmQty", "BmType", "BmShl"}, 13, 6},
        {"stUnits", {"*"}, 5, 4},
        {"kouw", {"kouw_id", "kouw_neir", "kouw_bz"}, 19, 4},
        {"caip", {"cp_id", "cp_code", "cp_qcode", "cp_name", "cp_size", "cp_unit", "cp_price", "cp_cate", "cp_var",
                  "cp_mzuof", "cp_azuof"},
         42, 17},
        {"stCategory", {"uid", "ctname", "ctparentid", "ctorder"}, 13, 4},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.table);
        QByteArray raw;
        Xml::Doc doc = c.query(QString::fromLatin1(s.table), s.fields, QString(), &raw);
        ASSERT_TRUE(doc) << raw.constData();
        EXPECT_TRUE(raw.endsWith("</quorvin>"));
        EXPECT_FALSE(raw.contains('<') && raw.indexOf('<') < raw.indexOf("</quorvin>")); // only Base64 before the tag
        const QList<xmlNode*> rows = c.rows(doc);
        ASSERT_EQ(rows.size(), s.rows);
        int columns = 0;
        while (Xml::hasAttr(rows[0], QStringLiteral("f%1").arg(columns + 1).toLatin1().constData())) ++columns;
        EXPECT_EQ(columns, s.columns);
        // Under another terminal's identifier the file reads as nothing.
        EXPECT_FALSE(XMLDocument(unprotectValue(raw.left(raw.indexOf("</quorvin>")), QStringLiteral("other"))));
    }

    // Users: the third column is the description, never a password or its hash.
    Xml::Doc users = c.query(QStringLiteral("yonghxx"), {"yonghxx_yhm", "yonghxx_qm", "yonghxx_mm"});
    EXPECT_EQ(attrs(c.rows(users)[1], {"f1", "f2", "f3", "f4"}),
              (QStringList{"1001", QStringLiteral("张敏"), QStringLiteral("服务员"), "1"}));
    EXPECT_FALSE(Xml::dump(users).contains("$y$"));

    // Dishes: the asked columns, then flags, surcharges, cost, margin and the second and third names.
    Xml::Doc dishes = c.query(QStringLiteral("caip"), steps[8].fields);
    QHash<QString, xmlNode*> byId;
    for (xmlNode* r : c.rows(dishes)) byId.insert(Xml::attr(r, "f1"), r);
    EXPECT_EQ(attrs(byId["801"], {"f4", "f7", "f8", "f12"}), (QStringList{QStringLiteral("商务套餐"), "88", "50", "321"}));
    EXPECT_EQ(attrs(byId["802"], {"f12"}), QStringList{"65"});                          // choice set
    EXPECT_EQ(attrs(byId["201"], {"f9", "f11", "f12", "f13"}), (QStringList{"1", "Z01,Z02,Z04", "72", "0;0,10;1,8;1"}));
    EXPECT_EQ(attrs(byId["203"], {"f12"}), QStringList{"100"});                         // weighed, decimal
    EXPECT_EQ(attrs(byId["501"], {"f11", "f12"}), (QStringList{"505,506", "192"}));     // add-ons
    EXPECT_EQ(attrs(byId["999"], {"f9", "f12"}), (QStringList{"1", "66"}));             // typed name and price
    EXPECT_EQ(attrs(byId["101"], {"f16", "f17"}), (QStringList{"Braised Pork Belly", ""}));

    // Tastes: grouped tastes name their group in f4, cooking methods are "1" in f3 and have none.
    Xml::Doc tastes = c.query(QStringLiteral("kouw"), {"kouw_id", "kouw_neir", "kouw_bz"});
    const QList<xmlNode*> t = c.rows(tastes);
    EXPECT_EQ(attrs(t[0], {"f1", "f3", "f4"}), (QStringList{"T1", "0", "T1"}));
    EXPECT_EQ(attrs(t[1], {"f1", "f3", "f4"}), (QStringList{"T11", "0", "T1"}));
    EXPECT_EQ(Xml::attr(t.last(), "f3"), QStringLiteral("1"));
    EXPECT_FALSE(Xml::hasAttr(t.last(), "f4"));

    // The menu list with the pushed settings and the report queries.
    Xml::Doc menus = c.query(QStringLiteral("caipu"), {"caipu_id", "caipu_mingc"});
    xmlNode* data = replyData(menus);
    EXPECT_EQ(Xml::childText(data, "compid"), QStringLiteral("1"));
    EXPECT_EQ(Xml::childText(data, "showdetailprice"), QStringLiteral("YES"));
    EXPECT_EQ(Xml::childText(data, "pass"), QString(""));
    QStringList menuIds;
    for (xmlNode* m : Xml::children(data, "caipu")) menuIds << Xml::attr(m, "id") + u',' + Xml::attr(m, "name");
    EXPECT_EQ(menuIds, (QStringList{QStringLiteral("1,全日菜单"), QStringLiteral("2,午市菜单")}));
    QStringList reports;
    for (xmlNode* h : Xml::children(data, "htmcx")) reports << Xml::attr(h, "url");
    EXPECT_EQ(reports, (QStringList{"sales", "dishes", "tables", "service"}));

    // Per menu: the dishes of that menu, and its categories each top one before its own.
    Xml::Doc lunch = c.query(QStringLiteral("caip"), steps[8].fields, QStringLiteral("2"));
    EXPECT_EQ(c.rows(lunch).size(), 26);
    // The skin is the same under every menu: each dish it names is on the lunch menu too.
    QSet<QString> lunchIds;
    for (xmlNode* r : c.rows(lunch)) lunchIds.insert(Xml::attr(r, "f1"));
    static const QRegularExpression named(QStringLiteral("RunF\\((\\d+)|/CAIP(?:NAME|PRICE) (\\d+)\\]"));
    for (bool landscape : {true, false}) {
        const QString skin = DemoSkin::description(landscape, QStringLiteral("1"));
        for (auto it = named.globalMatch(skin); it.hasNext();) {
            const auto m = it.next();
            const QString id = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
            EXPECT_TRUE(lunchIds.contains(id)) << qPrintable(id);
        }
    }
    Xml::Doc lunchCats = c.query(QStringLiteral("stCategory"), steps[9].fields, QStringLiteral("2"));
    QString top;
    QStringList catIds;
    for (xmlNode* r : c.rows(lunchCats)) {
        const QString id = Xml::attr(r, "f1"), parent = Xml::attr(r, "f3");
        if (id == parent)
            top = id;
        else
            EXPECT_EQ(parent, top) << qPrintable(id);
        catIds << id;
    }
    EXPECT_EQ(catIds, (QStringList{"10", "1010", "1020", "1030", "20", "30", "3010", "3020", "40", "50", "60",
                                   "6010"}));

    // The new-dish and recommended lists, and the discount templates.
    for (const auto& [list, count] : {std::pair{"Dailynew", 4}, std::pair{"Recommend", 5}, std::pair{"rebate", 4}}) {
        WireRequest r = WireRequest::typed(800002, c.uid());
        r.set("param1", QString::fromLatin1(list));
        Xml::Doc d = good(c, r);
        EXPECT_EQ(Xml::children(replyData(d), "row").size(), count) << list;
    }

    // Asking for what does not exist is refused.
    QByteArray raw;
    EXPECT_FALSE(c.query(QStringLiteral("nosuchtable"), {"a"}, QString(), &raw));
    EXPECT_TRUE(WireClient::isError(raw));
    EXPECT_FALSE(c.query(QStringLiteral("caip"), {"cp_id", "password"}, QString(), &raw));
    EXPECT_TRUE(WireClient::isError(raw));
}

TEST_F(EndToEnd, FilesComeAsListedPicturesWithTheirHeadEnciphered) {
    WireClient c(port(), QStringLiteral("files-ipad"));
    struct Set {
        const char* list;
        const char* kind;
        int count;
    };
    QHash<QString, std::pair<int, QString>> listed; // name -> (size, kind)
    // Skins: the logo, the chime and the home screen's two descriptions with
    // their 15 pictures. Pictures: three files a dish, and the roast duck's movie.
    for (const Set& s : {Set{"skindir", "png", 19}, Set{"mediadir", "mpg", 1}, Set{"picdir", "bmp", 42 * 3 + 13 + 1}}) {
        WireRequest r = WireRequest::typed(800002, c.uid());
        r.set("param1", QString::fromLatin1(s.list));
        Xml::Doc d = good(c, r);
        const QList<xmlNode*> rows = Xml::children(replyData(d), "row");
        EXPECT_EQ(rows.size(), s.count) << s.list;
        for (xmlNode* row : rows) {
            EXPECT_EQ(Xml::attr(row, "stat"), QStringLiteral("1"));
            listed.insert(Xml::text(row), {Xml::attr(row, "code").toInt(), QString::fromLatin1(s.kind)});
        }
    }
    auto get = [&](const QString& name, const QString& kind, qsizetype count) {
        WireRequest r = WireRequest::typed(800003, c.uid());
        r.set("param1", name);
        r.set("param2", kind);
        return c.fetch(r.bytes(), count);
    };
    ASSERT_TRUE(listed.contains(QStringLiteral("101.BMP")));
    const int size = listed[QStringLiteral("101.BMP")].first;
    const QByteArray picture = get(QStringLiteral("101.BMP"), QStringLiteral("bmp"), size);
    ASSERT_EQ(picture.size(), size);
    QByteArray plain = picture;
    plain.replace(0, 1024, NSEncDec().Encrypt(picture.left(1024), c.uid().toUtf8()));
    EXPECT_FALSE(picture.startsWith("BM"));
    EXPECT_TRUE(plain.startsWith("BM"));
    EXPECT_EQ(QImage::fromData(plain).size(), QSize(400, 300));
    // Another tablet gets the same picture under its own key; the tail travels as it is.
    WireClient other(port(), QStringLiteral("files-other"));
    WireRequest r = WireRequest::typed(800003, other.uid());
    r.set("param1", QStringLiteral("101.bmp"));
    r.set("param2", QStringLiteral("bmp"));
    const QByteArray theirs = other.fetch(r.bytes(), size);
    EXPECT_NE(theirs.left(1024), picture.left(1024));
    EXPECT_EQ(theirs.mid(1024), picture.mid(1024));

    const QByteArray thumb = get(QStringLiteral("101T.BMP"), QStringLiteral("bmp"), listed[QStringLiteral("101T.BMP")].first);
    QByteArray thumbPlain = thumb;
    thumbPlain.replace(0, 1024, NSEncDec().Encrypt(thumb.left(1024), c.uid().toUtf8()));
    EXPECT_EQ(QImage::fromData(thumbPlain).size(), QSize(120, 90));
    // Texts, skins and movies travel as they are.
    EXPECT_EQ(QString::fromUtf8(get(QStringLiteral("101M.TXT"), QStringLiteral("bmp"), listed[QStringLiteral("101M.TXT")].first)),
              QStringLiteral("精选五花肉，冰糖慢炖两小时，色泽红亮，肥而不腻。"));
    EXPECT_TRUE(get(QStringLiteral("LOGO.PNG"), QStringLiteral("png"), listed[QStringLiteral("LOGO.PNG")].first)
                    .startsWith("\x89PNG"));
    EXPECT_TRUE(get(QStringLiteral("WELC.WAV"), QStringLiteral("png"), listed[QStringLiteral("WELC.WAV")].first)
                    .startsWith("RIFF"));
    const QByteArray movie = get(QStringLiteral("WELCOME.AVI"), QStringLiteral("mpg"), listed[QStringLiteral("WELCOME.AVI")].first);
    EXPECT_TRUE(movie.startsWith("RIFF") && movie.mid(8, 4) == "AVI ");

    // Unknown names and names that would leave the folder are refused.
    for (const char* name : {"NOSUCH.BMP", "../101.BMP", "LOGO.PNG"}) {
        WireRequest bad = WireRequest::typed(800003, c.uid());
        bad.set("param1", QString::fromLatin1(name));
        bad.set("param2", QStringLiteral("bmp"));
        EXPECT_TRUE(WireClient::isError(c.exchange(bad))) << name;
    }
}

TEST_F(EndToEnd, OrderReturnChangePrintAndClearATable) {
    auto c = tablet(QStringLiteral("ipad-order"));
    const QString uid = c->uid();
    const QString bill = openDesk(*c, QStringLiteral("A01"), 4);
    ASSERT_FALSE(bill.isEmpty());

    // A plain dish with a taste, a fixed set with its components, a dish with
    // an add-on, a half duck, weighed shrimp and a juice held back.
    QList<OrderLine> order;
    order << OrderLine("1", "101").taste("T12", QStringLiteral("微辣"));
    order << OrderLine("2", "801").head("88");
    order << OrderLine("3", "101").member("0") << OrderLine("4", "301").member("0") << OrderLine("5", "701").member("0");
    order << OrderLine("6", "601", "2").member("0");
    order << OrderLine("7", "501").head("32", true) << OrderLine("8", "505").member("4", true);
    OrderLine duck("9", "102");
    duck.unit = QStringLiteral("半只");
    order << duck;
    OrderLine shrimp("10", "203", "1.5");
    shrimp.varQty = true;
    shrimp.qty2 = QStringLiteral("12");
    shrimp.taste(QStringLiteral("Z06"), QStringLiteral("白灼×1"));
    order << shrimp;
    OrderLine juice("11", "902");
    juice.serve = 1;
    order << juice;
    const WireRequest send = addDishRequest(uid, QStringLiteral("A01"), bill, QStringLiteral("1001"), order);
    good(*c, send);

    TableRows t = table(*c, QStringLiteral("A01"));
    ASSERT_EQ(t.summary(), (QStringList{"101|1|1|0|0|-", "801|1|1|1|1|-", "101|1|1|0|1|1", "301|1|1|0|1|1",
                                        "701|1|1|0|1|1", "601|2|1|0|1|1", "501|1|1|1|1|-", "505|1|1|0|1|6",
                                        "102|1|1|0|0|-", "203|1.5|1|0|0|-", "902|1|0|0|0|-"}));
    EXPECT_EQ(attrs(t.rows[0], {"kw", "cz", "usr", "fs"}), (QStringList{"T12", "1001", "1001", "0"}));
    EXPECT_EQ(attrs(t.rows[8], {"dw", "prc"}), (QStringList{QStringLiteral("半只"), "88"}));
    EXPECT_EQ(attrs(t.rows[9], {"Var", "qty2", "kw"}), (QStringList{"1", "12", "Z06"}));
    EXPECT_EQ(attrs(t.rows[10], {"fs"}), QStringList{"1"});
    xmlNode* desk = Xml::child(replyData(t.doc), "desk");
    EXPECT_EQ(attrs(desk, {"rens", "bill", "state"}), (QStringList{"4", bill, "6"}));
    // The sold-out list counts down what was ordered.
    QHash<QString, QString> left;
    for (xmlNode* g : Xml::children(Xml::child(replyData(t.doc), "sellout"), "gds")) left.insert(Xml::text(g), Xml::attr(g, "qty"));
    EXPECT_EQ(left.value("102"), QStringLiteral("4"));
    EXPECT_EQ(left.value("203"), QStringLiteral("8.5"));
    EXPECT_EQ(left.value("702"), QStringLiteral("0"));

    // The same request again (its reply was lost) stores nothing twice.
    good(*c, send);
    EXPECT_EQ(table(*c, QStringLiteral("A01")).rows.size(), 11);
    // A sold-out dish is refused, and nothing of that request is stored.
    const QString soldOut = refusal(*c, addDishRequest(uid, QStringLiteral("A01"), bill, QStringLiteral("1001"),
                                                       {OrderLine("20", "601"), OrderLine("21", "702")}));
    EXPECT_TRUE(soldOut.contains(QStringLiteral("已沽清"))) << qPrintable(soldOut);
    EXPECT_EQ(table(*c, QStringLiteral("A01")).rows.size(), 11);

    // Returns: within the remaining quantity only; the same return twice counts once.
    const QString plainLine = t.rowId(0), setHead = t.rowId(1), shrimpLine = t.rowId(9);
    const QString over = refusal(*c, delDishRequest(uid, QStringLiteral("A01"), bill, QStringLiteral("1001"),
                                                    {ReturnLine{shrimpLine, "30", "203", "-2", "R01"}}));
    EXPECT_TRUE(over.contains(QStringLiteral("超过"))) << qPrintable(over);
    const WireRequest ret = delDishRequest(uid, QStringLiteral("A01"), bill, QStringLiteral("1001"),
                                           {ReturnLine{shrimpLine, "31", "203", "-0.5", "R01"}});
    good(*c, ret);
    good(*c, ret);
    good(*c, delDishRequest(uid, QStringLiteral("A01"), bill, QStringLiteral("1001"),
                            {ReturnLine{plainLine, "32", "101", "-1", "R02"}, ReturnLine{setHead, "33", "801", "-1", "R02"}}));
    t = table(*c, QStringLiteral("A01"));
    ASSERT_EQ(t.rows.size(), 11);
    EXPECT_EQ(t.summary().mid(0, 6), (QStringList{"101|0|4|0|0|-", "801|0|4|1|1|-", "101|0|4|0|1|1", "301|0|4|0|1|1",
                                                  "701|0|4|0|1|1", "601|0|4|0|1|1"}));
    EXPECT_EQ(Xml::attr(t.rows[9], "qty"), QStringLiteral("1"));
    EXPECT_EQ(dbValue(db(), QStringLiteral("SELECT COUNT(*) FROM line_return WHERE uid = '31'")), QStringLiteral("1"));
    EXPECT_EQ(dbValue(db(), QStringLiteral("SELECT reason FROM line_return WHERE uid = '32'")), QStringLiteral("R02"));

    // Kitchen work: the held juice goes to the kitchen when hastened, the duck is served, the shrimp weighed.
    auto hasten = [&](const QString& line, const QString& dish, const QString& type, const QString& msg) {
        WireRequest h = WireRequest::typed(800008, uid);
        h.set("waiterid", QStringLiteral("1001"));
        h.set("xiaofmxid", line);
        h.set("deskid", QStringLiteral("A01"));
        h.set("caipid", dish);
        h.set("type", type);
        h.set("msg", msg);
        return h;
    };
    good(*c, hasten(t.rowId(10), "902", "9", QStringLiteral("起菜")));
    good(*c, hasten(t.rowId(8), "102", "2", QStringLiteral("划菜")));
    WireRequest weigh = WireRequest::custom(QStringLiteral("modifyqty"), t.rowId(9), QStringLiteral("1.2"), uid);
    weigh.setCustom(QStringLiteral("1001"), QStringLiteral("A01"), bill);
    good(*c, weigh);
    // The duck is given free of charge.
    WireRequest gift = WireRequest::custom(QStringLiteral("rebatedish"), t.rowId(8), QStringLiteral("R11"), uid);
    gift.setCustom(QStringLiteral("1001"), QStringLiteral("A01"), bill);
    gift.add("qty", QStringLiteral("1"));
    good(*c, gift);
    t = table(*c, QStringLiteral("A01"));
    ASSERT_EQ(t.rows.size(), 11);
    EXPECT_EQ(attrs(t.rows[10], {"stat"}), QStringList{"1"});
    EXPECT_EQ(attrs(t.rows[8], {"stat", "fs"}), (QStringList{"3", "7"}));
    EXPECT_EQ(attrs(t.rows[9], {"qty", "Var"}), (QStringList{"1.2", "0"}));

    // Moving to another table.
    WireRequest change = WireRequest::typed(800012, uid);
    change.set("waiterid", QStringLiteral("1001"));
    change.set("deskid", QStringLiteral("A01"));
    change.set("consumeid", bill);
    change.set("tardeskid", QStringLiteral("A02"));
    good(*c, change);
    good(*c, change); // asked again: done already
    Xml::Doc states = good(*c, WireRequest::typed(800004, uid));
    EXPECT_EQ(attrs(deskOf(states, "A01"), {"f2", "f3"}), (QStringList{"1", ""}));
    EXPECT_EQ(attrs(deskOf(states, "A02"), {"f2", "f3"}), (QStringList{"6", bill}));
    EXPECT_EQ(table(*c, QStringLiteral("A02")).rows.size(), 11);

    // The discount preview: 九折 on the discountable dishes and 10 off.
    //   set 801 returned; 501 32 + 505 4 (an add-on, charged); duck given; shrimp 1.2 x 88 = 105.6; juice 22
    WireRequest preview = WireRequest::custom(QStringLiteral("rebatexiaof"), QStringLiteral("D90"), QStringLiteral("10"), uid);
    preview.setCustom(QStringLiteral("1001"), QStringLiteral("A02"), bill);
    const QByteArray page = c->exchange(preview);
    ASSERT_FALSE(WireClient::isError(page)) << qPrintable(WireClient::describe(page));
    const qsizetype from = page.indexOf("<html>") + 6;
    const QString text = QString::fromUtf8(page.mid(from, page.indexOf("</html>") - from));
    EXPECT_TRUE(text.contains(QStringLiteral("消费合计: 163.6 元"))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("折扣: 九折 (90%) -14.16 元"))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("应付金额: 139.44 元"))) << qPrintable(text);
    WireRequest print = WireRequest::custom(QStringLiteral("print"), QString(), QString(), uid);
    print.setCustom(QStringLiteral("1001"), QStringLiteral("A02"), bill);
    good(*c, print);
    WireRequest guestBill = WireRequest::typed(800014, uid);
    guestBill.set("deskid", QStringLiteral("A02"));
    guestBill.set("consumeid", bill);
    guestBill.set("waiterid", QStringLiteral("1001"));
    good(*c, guestBill);
    const QStringList prints = dbRows(db(), QStringLiteral("SELECT kind, text FROM print_job WHERE bill_id = %1 ORDER BY id").arg(bill), 2);
    ASSERT_EQ(prints.size(), 2);
    EXPECT_TRUE(prints[0].startsWith(QStringLiteral("statement|")));
    EXPECT_TRUE(prints[0].contains(QStringLiteral("北京烤鸭(赠)")));
    EXPECT_TRUE(prints[0].contains(QStringLiteral("应付: 139.44")));
    EXPECT_TRUE(prints[1].startsWith(QStringLiteral("guest|")));

    WireRequest call = WireRequest::custom(QStringLiteral("call"), QString(), QString(), QStringLiteral("guest-ipad"));
    call.setCustom(QString(), QStringLiteral("A02"), bill);
    WireClient guest(port(), QStringLiteral("guest-ipad"));
    good(guest, call); // a guest may call without a login
    EXPECT_EQ(dbValue(db(), QStringLiteral("SELECT bill_id FROM waiter_call WHERE desk_id = 'A02'")), bill);

    // Clearing frees the table and closes the bill.
    WireRequest clear = WireRequest::typed(800013, uid);
    clear.set("waiterid", QStringLiteral("1001"));
    clear.set("deskid", QStringLiteral("A02"));
    clear.set("deskstate", QStringLiteral("6"));
    clear.set("consumeid", bill);
    good(*c, clear);
    states = good(*c, WireRequest::typed(800004, uid));
    EXPECT_EQ(Xml::attr(deskOf(states, "A02"), "f2"), QStringLiteral("1"));
    EXPECT_EQ(dbValue(db(), QStringLiteral("SELECT status FROM bill WHERE id = %1").arg(bill)), QStringLiteral("cleared"));
    EXPECT_TRUE(refusal(*c, addDishRequest(uid, QStringLiteral("A02"), bill, QStringLiteral("1001"), {OrderLine("40", "601")}))
                    .contains(QStringLiteral("已清台")));
}

// A line without a number: "-1" is new every time it comes; "-2" is one the
// tablet may have sent before, stored again only when the bill holds no line
// like it that the tablet numbered or guessed (a "-1" line was never numbered).
TEST_F(EndToEnd, UnnumberedLinesFollowTheirUidRules) {
    auto c = tablet(QStringLiteral("ipad-uids"));
    const QString uid = c->uid();
    const QString bill = openDesk(*c, QStringLiteral("A03"));
    ASSERT_FALSE(bill.isEmpty());
    auto send = [&](const QString& lineUid, const QString& qty) {
        good(*c, addDishRequest(uid, QStringLiteral("A03"), bill, QStringLiteral("1001"), {OrderLine(lineUid, "101", qty)}));
        return table(*c, QStringLiteral("A03")).summary();
    };
    const QString one = QStringLiteral("101|1|1|0|0|-"), two = QStringLiteral("101|2|1|0|0|-");
    EXPECT_EQ(send("-1", "1"), QStringList{one});
    EXPECT_EQ(send("-1", "1"), (QStringList{one, one}));
    EXPECT_EQ(send("-2", "1"), (QStringList{one, one, one}));
    EXPECT_EQ(send("-2", "1"), (QStringList{one, one, one}));
    EXPECT_EQ(send("-2", "2"), (QStringList{one, one, one, two}));
    EXPECT_EQ(send("-2", "2"), (QStringList{one, one, one, two}));
}

// The guessed repeat: the tablet no longer knows a line's number or waiter
// and sends it as "-2". It is the line the bill holds only when this tablet
// sent one equal in every field that no other row of the request stands for;
// anything else is a line of its own. Each case orders at a quantity of its
// own on one bill, so the cases never meet.
TEST_F(EndToEnd, AGuessedRepeatIsOnlyAnEqualLineOfThisTabletThatNoOtherRowStandsFor) {
    auto a = tablet(QStringLiteral("ipad-guess"));
    auto b = tablet(QStringLiteral("ipad-guess-other"));
    const QString bill = openDesk(*a, QStringLiteral("T02"));
    ASSERT_FALSE(bill.isEmpty());
    int number = 300;
    const auto plain = [&](const QString& uid, int qty) {
        return OrderLine(uid, "103", QString::number(qty));
    };
    struct Case {
        const char* name;
        bool storedByOther; // the stored line came from the other tablet
        const char* storedWaiter;
        int storedLines;
        std::function<QList<OrderLine>(int qty, const QStringList& storedUids)> request;
        int added;
    } cases[] = {
        {"the same line", false, "1001", 1, [&](int q, const QStringList&) { return QList{plain("-2", q)}; },
         0},
        {"another taste", false, "1001", 1,
         [&](int q, const QStringList&) {
             return QList{plain("-2", q).taste("T14", QStringLiteral("特辣"))};
         },
         1},
        {"held", false, "1001", 1,
         [&](int q, const QStringList&) {
             OrderLine l = plain("-2", q);
             l.serve = 1;
             return QList{l};
         },
         1},
        {"another remark", false, "1001", 1,
         [&](int q, const QStringList&) {
             OrderLine l = plain("-2", q);
             l.remark = QStringLiteral("少油");
             return QList{l};
         },
         1},
        {"from another tablet", true, "1001", 1,
         [&](int q, const QStringList&) { return QList{plain("-2", q)}; }, 1},
        {"numbered by another waiter of this tablet", false, "1002", 1,
         [&](int q, const QStringList&) { return QList{plain("-2", q)}; }, 0},
        {"two guesses, one line", false, "1001", 1,
         [&](int q, const QStringList&) {
             return QList{plain("-2", q), plain("-2", q)};
         },
         1},
        {"two guesses, two lines", false, "1001", 2,
         [&](int q, const QStringList&) {
             return QList{plain("-2", q), plain("-2", q)};
         },
         0},
        {"the line a later row repeats", false, "1001", 1,
         [&](int q, const QStringList& uids) {
             return QList{plain("-2", q), plain(uids[0], q)};
         },
         1},
    };
    const QString count = QStringLiteral("SELECT COUNT(*) FROM line WHERE bill_id = %1 AND qty = %2");
    int qty = 10;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ++qty;
        WireClient& storer = k.storedByOther ? *b : *a;
        if (QString::fromLatin1(k.storedWaiter) != QStringLiteral("1001")) {
            ASSERT_EQ(storer.login(QString::fromLatin1(k.storedWaiter), QStringLiteral("1234")), 0);
        }
        QList<OrderLine> stored;
        QStringList uids;
        for (int i = 0; i < k.storedLines; ++i) {
            uids << QString::number(++number);
            stored << plain(uids.last(), qty);
        }
        good(storer, addDishRequest(storer.uid(), QStringLiteral("T02"), bill,
                                    QString::fromLatin1(k.storedWaiter), stored));
        good(*a, addDishRequest(a->uid(), QStringLiteral("T02"), bill, QStringLiteral("1001"),
                                k.request(qty, uids)));
        EXPECT_EQ(dbValue(db(), count.arg(bill).arg(qty)).toInt(), k.storedLines + k.added);
    }

    // Two rows under one number and dish in one request would stand for one line.
    const QString message =
        refusal(*a, addDishRequest(a->uid(), QStringLiteral("T02"), bill, QStringLiteral("1001"),
                                   {OrderLine("400", "103"), OrderLine("400", "103")}));
    EXPECT_TRUE(message.contains(QStringLiteral("单号 400"))) << qPrintable(message);
    EXPECT_EQ(dbValue(db(), QStringLiteral("SELECT COUNT(*) FROM line WHERE uid = '400'")),
              QStringLiteral("0"));
}

// A guess stands only for a line of the bill it is sent to: an equal line
// this tablet stored for an earlier party at the same table, or on another
// table's bill, belongs to other guests, and the guess is a line of its own.
TEST_F(EndToEnd, AGuessedRepeatNeverTakesALineOfAnotherBill) {
    auto c = tablet(QStringLiteral("ipad-guess-bills"));
    const QString uid = c->uid();
    struct Case {
        const char* name;
        const char* storedAt;
        bool clearedBetween;
        const char* guessedAt;
    } cases[] = {
        {"an earlier party at the same table", "T03", true, "T03"},
        {"another table's bill", "T04", false, "V05"},
    };
    const QString onBill = QStringLiteral("SELECT COUNT(*) FROM line WHERE bill_id = %1 AND dish_id = '103'");
    int number = 700;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const QString storedAt = QString::fromLatin1(k.storedAt),
                      guessedAt = QString::fromLatin1(k.guessedAt);
        const QString earlier = openDesk(*c, storedAt);
        good(*c, addDishRequest(uid, storedAt, earlier, QStringLiteral("1001"),
                                {OrderLine(QString::number(++number), "103")}));
        if (k.clearedBetween) {
            WireRequest clear = WireRequest::typed(800013, uid);
            clear.set("waiterid", QStringLiteral("1001"));
            clear.set("deskid", storedAt);
            clear.set("deskstate", QStringLiteral("6"));
            clear.set("consumeid", earlier);
            good(*c, clear);
        }
        const QString bill = openDesk(*c, guessedAt);
        ASSERT_NE(bill, earlier);
        good(*c, addDishRequest(uid, guessedAt, bill, QStringLiteral("1001"), {OrderLine("-2", "103")}));
        EXPECT_EQ(dbValue(db(), onBill.arg(bill)), QStringLiteral("1"))
            << "the guess is stored on its own bill";
        EXPECT_EQ(dbValue(db(), onBill.arg(earlier)), QStringLiteral("1"));
    }
}

// A request that changes a table names the bill it means, and the server
// holds it to that. An order of repeats only stores nothing, yet for a table
// not open or a bill it does not hold it is refused, so the tablet reads the
// table again. A clear closes only the bill it names: a tablet that still
// holds the table as free, or an older bill of it, closes nobody's bill; a
// free table answers done, so a clear whose reply was lost can be asked again.
TEST_F(EndToEnd, RepeatsAndClearsAreRefusedForABillTheTableDoesNotHold) {
    auto mine = tablet(QStringLiteral("ipad-bills"));
    auto theirs = tablet(QStringLiteral("ipad-bills-other"));
    const QString uid = mine->uid();
    auto clear = [&](const QString& desk, const QString& bill) {
        WireRequest r = WireRequest::typed(800013, uid);
        r.set("waiterid", QStringLiteral("1001"));
        r.set("deskid", desk);
        r.set("deskstate", QStringLiteral("6"));
        r.set("consumeid", bill);
        return r;
    };
    auto status = [&](const QString& bill) {
        return dbValue(db(), QStringLiteral("SELECT status FROM bill WHERE id = %1").arg(bill));
    };

    const QString bill = openDesk(*mine, QStringLiteral("V03"));
    const QList<OrderLine> sent{OrderLine("500", "103"), OrderLine("501", "301")};
    good(*mine, addDishRequest(uid, QStringLiteral("V03"), bill, QStringLiteral("1001"), sent));
    struct Repeat {
        const char* name;
        const char* desk;
        QString bill;
        bool clearFirst;
        const char* says;
    } repeats[] = {
        {"a bill that does not exist", "V03", QStringLiteral("999999"), false, "账单 999999 不存在"},
        {"an open table the tablet read as free", "V03", QString(), false, "本机看到的是空台"},
        {"a table never opened", "V04", QString(), false, "尚未开台"},
        {"a table cleared since", "V03", bill, true, "已清台"},
    };
    for (const Repeat& k : repeats) {
        SCOPED_TRACE(k.name);
        if (k.clearFirst) good(*mine, clear(QStringLiteral("V03"), bill));
        const QString message = refusal(
            *mine, addDishRequest(uid, QString::fromLatin1(k.desk), k.bill, QStringLiteral("1001"), sent));
        EXPECT_TRUE(message.contains(QString::fromUtf8(k.says))) << qPrintable(message);
    }
    EXPECT_EQ(dbValue(db(), QStringLiteral("SELECT COUNT(*) FROM line WHERE bill_id = %1").arg(bill)),
              QStringLiteral("2"));

    const QString old = openDesk(*mine, QStringLiteral("A10"));
    good(*mine, clear(QStringLiteral("A10"), old));
    good(*mine, clear(QStringLiteral("A10"), old)); // asked again: free, done
    EXPECT_EQ(status(old), QStringLiteral("cleared"));
    const QString now = openDesk(*theirs, QStringLiteral("A10"));
    good(*theirs, addDishRequest(theirs->uid(), QStringLiteral("A10"), now, QStringLiteral("1001"),
                                 {OrderLine("600", "103")}));
    struct Clear {
        const char* name;
        QString bill;
        const char* says;
    } clears[] = {
        {"held as free", QString(""), "空台"},
        {"the older bill", old, "已清台：未清台"},
        {"a bill of another table", QStringLiteral("1"), "未清台"},
    };
    for (const Clear& k : clears) {
        SCOPED_TRACE(k.name);
        const QString message = refusal(*mine, clear(QStringLiteral("A10"), k.bill));
        EXPECT_TRUE(message.contains(QString::fromUtf8(k.says))) << qPrintable(message);
        EXPECT_EQ(status(now), QStringLiteral("open"));
        EXPECT_EQ(table(*mine, QStringLiteral("A10")).rows.size(), 1);
    }
    good(*mine, clear(QStringLiteral("A10"), now));
    EXPECT_EQ(status(now), QStringLiteral("cleared"));
}

// A table read names the uid of each row the asking tablet stored, so it
// knows the row for a line whose reply it lost; another tablet's rows, and
// unnumbered ones, name none (the same number may be another tablet's line).
TEST_F(EndToEnd, ATableReadNamesTheUidsOfTheAskingTabletsOwnRowsOnly) {
    auto a = tablet(QStringLiteral("ipad-own-a")), b = tablet(QStringLiteral("ipad-own-b"));
    const QString bill = openDesk(*a, QStringLiteral("T02"));
    ASSERT_FALSE(bill.isEmpty());
    good(*a, addDishRequest(a->uid(), QStringLiteral("T02"), bill, QStringLiteral("1001"),
                            {OrderLine("7", "101"), OrderLine("-1", "103")}));
    good(*b, addDishRequest(b->uid(), QStringLiteral("T02"), bill, QStringLiteral("1001"),
                            {OrderLine("7", "101")}));
    auto uids = [&](WireClient& c) {
        QStringList out;
        for (xmlNode* r : table(c, QStringLiteral("T02")).rows)
            out << (Xml::hasAttr(r, "uid") ? Xml::attr(r, "uid") : QStringLiteral("-"));
        return out.join(u' ').toStdString();
    };
    EXPECT_EQ(uids(*a), "7 - -");
    EXPECT_EQ(uids(*b), "- - 7");
}

// A repeat (the same waiter, tablet, line uid and dish) is the line stored before:
// sent unchanged it stores nothing; changed in any field the line carries it
// is refused, naming the line, and nothing of the request is stored.
TEST_F(EndToEnd, ARepeatThatDiffersFromTheStoredLineIsRefusedNamingIt) {
    auto c = tablet(QStringLiteral("ipad-repeats"));
    const QString uid = c->uid();
    const QString bill = openDesk(*c, QStringLiteral("A04"));
    OrderLine stored("60", "101");
    stored.taste(QStringLiteral("T12"), QStringLiteral("微辣"));
    // A market-price crab sold by weight, weighed later.
    dbExec(db(), QStringLiteral("INSERT OR IGNORE INTO dish (id, quick_code, name, unit, price, category_id, "
                                "market_price, flags) VALUES ('209', 'HX', '活蟹', '斤', '0', '1020', 1, 4)"));
    OrderLine fish("63", "209");
    fish.price = QStringLiteral("120");
    fish.varQty = true;
    // A duck, sold whole or by the half.
    OrderLine duck("64", "102");
    duck.unit = QStringLiteral("只");
    auto send = [&](const OrderLine& l, const OrderLine& f, const OrderLine& d) {
        return addDishRequest(uid, QStringLiteral("A04"), bill, QStringLiteral("1001"),
                              {OrderLine("61", "301"), l, f, d});
    };
    good(*c, send(stored, fish, duck));
    good(*c, send(stored, fish, duck));
    const QStringList asStored{"301|1|1|0|0|-", "101|1|1|0|0|-", "209|1|1|0|0|-", "102|1|1|0|0|-"};
    ASSERT_EQ(table(*c, QStringLiteral("A04")).summary(), asStored);

    enum On { Stored, Fish, Duck };
    struct Case {
        const char* name;
        On on;
        std::function<void(OrderLine&)> change;
        const char* named;
    } cases[] = {
        {"quantity", Stored, [](OrderLine& l) { l.qty = QStringLiteral("2"); }, "数量"},
        {"held", Stored, [](OrderLine& l) { l.serve = 1; }, "上菜方式"},
        {"tastes", Stored,
         [](OrderLine& l) { l.taste(QStringLiteral("T12,T13"), QStringLiteral("微辣,少盐")); }, "口味"},
        {"taste text", Stored, [](OrderLine& l) { l.taste(QStringLiteral("T12"), QStringLiteral("微辣×2")); },
         "口味"},
        {"surcharge", Stored, [](OrderLine& l) { l.addAmount = QStringLiteral("5"); }, "加价"},
        {"unit", Duck, [](OrderLine& l) { l.unit = QStringLiteral("半只"); }, "单位"},
        {"remark", Stored, [](OrderLine& l) { l.remark = QStringLiteral("不要葱"); }, "备注"},
        {"second quantity", Stored, [](OrderLine& l) { l.qty2 = QStringLiteral("2"); }, "第二数量"},
        {"weighed", Stored, [](OrderLine& l) { l.varQty = true; }, "称重"},
        {"set head", Stored, [](OrderLine& l) { l.head(QStringLiteral("48")); }, "套餐或配菜"},
        {"price", Fish, [](OrderLine& l) { l.price = QStringLiteral("130"); }, "价格"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        OrderLine changed = k.on == Fish ? fish : k.on == Duck ? duck : stored;
        k.change(changed);
        const QString message = refusal(*c, k.on == Fish   ? send(stored, changed, duck)
                                             : k.on == Duck ? send(stored, fish, changed)
                                                            : send(changed, fish, duck));
        EXPECT_TRUE(message.contains(QStringLiteral("单号 %1").arg(changed.uid))) << qPrintable(message);
        EXPECT_TRUE(message.contains(QString::fromUtf8(k.named))) << qPrintable(message);
        EXPECT_EQ(table(*c, QStringLiteral("A04")).summary(), asStored);
    }

    // A line given away since is still the line ordered, and a line weighed
    // since still the one ordered to be weighed.
    TableRows t = table(*c, QStringLiteral("A04"));
    ASSERT_EQ(t.rows.size(), 4);
    WireRequest gift = WireRequest::custom(QStringLiteral("rebatedish"), t.rowId(1), QStringLiteral("R11"), uid);
    gift.setCustom(QStringLiteral("1001"), QStringLiteral("A04"), bill);
    gift.add("qty", QStringLiteral("1"));
    good(*c, gift);
    WireRequest weigh =
        WireRequest::custom(QStringLiteral("modifyqty"), t.rowId(2), QStringLiteral("1.3"), uid);
    weigh.setCustom(QStringLiteral("1001"), QStringLiteral("A04"), bill);
    good(*c, weigh);
    good(*c, send(stored, fish, duck));
    EXPECT_EQ(table(*c, QStringLiteral("A04")).rows.size(), 4);

    // A line is its dish too: another dish under a stored number is a line of
    // its own (a tablet that lost who numbered a line sends it under the
    // sender, whose own number it may be), and it repeats as one.
    OrderLine otherDish = stored;
    otherDish.dish = QStringLiteral("103");
    good(*c, send(otherDish, fish, duck));
    good(*c, send(otherDish, fish, duck));
    EXPECT_EQ(table(*c, QStringLiteral("A04")).rows.size(), 5);
    OrderLine otherChanged = otherDish;
    otherChanged.qty = QStringLiteral("2");
    EXPECT_TRUE(refusal(*c, send(otherChanged, fish, duck)).contains(QStringLiteral("数量")));
    EXPECT_EQ(table(*c, QStringLiteral("A04")).rows.size(), 5);

    // A return goes again under its number with the quantity it had.
    const WireRequest back = delDishRequest(uid, QStringLiteral("A04"), bill, QStringLiteral("1001"),
                                            {ReturnLine{t.rowId(0), "62", "301", "-1", "R01"}});
    good(*c, back);
    good(*c, back);
    const QString other = refusal(*c, delDishRequest(uid, QStringLiteral("A04"), bill, QStringLiteral("1001"),
                                                     {ReturnLine{t.rowId(0), "62", "301", "-0.5", "R01"}}));
    EXPECT_TRUE(other.contains(QStringLiteral("单号 62"))) << qPrintable(other);
    EXPECT_EQ(dbValue(db(), QStringLiteral("SELECT COUNT(*) || ' ' || SUM(qty) FROM line_return WHERE uid = '62' "
                                           "AND terminal = 'ipad-repeats'")),
              QStringLiteral("1 1.0"));

    // A return is its (waiter, tablet, number, line): one number may return
    // several lines, and a repeat of any of them is its own.
    const QString bill2 = openDesk(*c, QStringLiteral("V02"));
    good(*c, addDishRequest(uid, QStringLiteral("V02"), bill2, QStringLiteral("1001"),
                            {OrderLine("700", "103", "3"), OrderLine("701", "301", "3")}));
    const TableRows t2 = table(*c, QStringLiteral("V02"));
    ASSERT_EQ(t2.rows.size(), 2);
    const ReturnLine first{t2.rowId(0), "702", "103", "-1", "R01"},
        second{t2.rowId(1), "702", "301", "-1", "R01"};
    const QList<QList<ReturnLine>> returns{{first, second}, {first, second}, {second}, {first}};
    for (const QList<ReturnLine>& r : returns) {
        good(*c, delDishRequest(uid, QStringLiteral("V02"), bill2, QStringLiteral("1001"), r));
        EXPECT_EQ(table(*c, QStringLiteral("V02")).summary(), QStringList({"103|2|1|0|0|-", "301|2|1|0|0|-"}))
            << r.size() << " returns";
    }
    EXPECT_EQ(dbValue(db(), QStringLiteral("SELECT COUNT(*) FROM line_return WHERE uid = '702'")),
              QStringLiteral("2"));
}

TEST_F(EndToEnd, JoiningTablesMovesTheOtherBillIn) {
    auto c = tablet(QStringLiteral("ipad-join"));
    const QString uid = c->uid();
    const QString main = openDesk(*c, QStringLiteral("A07"), 2);
    const QString other = openDesk(*c, QStringLiteral("A08"), 3);
    good(*c, addDishRequest(uid, QStringLiteral("A07"), main, QStringLiteral("1001"), {OrderLine("100", "401")}));
    good(*c, addDishRequest(uid, QStringLiteral("A08"), other, QStringLiteral("1001"), {OrderLine("101", "402")}));
    WireRequest join = WireRequest::custom(QStringLiteral("deskunion"), QStringLiteral("A08"), main, uid);
    join.setCustom(QStringLiteral("1001"), other, QString());
    good(*c, join);
    // A free table joins with the guests typed for it.
    WireRequest joinFree = WireRequest::custom(QStringLiteral("deskunion"), QStringLiteral("A09"), main, uid);
    joinFree.setCustom(QStringLiteral("1001"), QString(), QStringLiteral("2"));
    good(*c, joinFree);
    TableRows t = table(*c, QStringLiteral("A07"));
    EXPECT_EQ(t.rows.size(), 2);
    EXPECT_EQ(Xml::attr(Xml::child(replyData(t.doc), "desk"), "rens"), QStringLiteral("7"));
    Xml::Doc states = good(*c, WireRequest::typed(800004, uid));
    for (const char* d : {"A07", "A08", "A09"}) EXPECT_EQ(attrs(deskOf(states, d), {"f2", "f3"}), (QStringList{"6", main})) << d;
    EXPECT_EQ(dbValue(db(), QStringLiteral("SELECT status || joined_into FROM bill WHERE id = %1").arg(other)),
              QStringLiteral("joined") + main);
}

// Every request that changes a table names the bill the tablet read there,
// "" only for a table it read free, and the server holds it to that: another
// tablet may have seated a party, moved it or cleared it since. A read that
// names a bill the table no longer holds says where that bill went, so the
// tablet can send its unsent lines after the party or tell the waiter it left.
TEST_F(EndToEnd, RequestsNameTheBillTheTabletReadAndAReadSaysWhereANamedBillWent) {
    auto mine = tablet(QStringLiteral("ipad-named"));
    auto theirs = tablet(QStringLiteral("ipad-named-other"), QStringLiteral("1002"));
    const QString uid = mine->uid(), other = theirs->uid();
    const QString bill = openDesk(*mine, QStringLiteral("A03"), 2);
    // What a read naming the bill says of it ("none" without a word).
    auto named = [&](const QString& desk, const QString& b) {
        const Xml::Doc d = good(*mine, updateMenuRequest(uid, desk, b, QStringLiteral("1001")));
        xmlNode* p = Xml::child(replyData(d), "partybill");
        return p ? attrs(p, {"consumeid", "state", "xiaofid", "deskid"}) : QStringList{QStringLiteral("none")};
    };
    auto theirTable = [&](const QString& desk, int guests) {
        const Xml::Doc d = good(*theirs, openDeskRequest(other, desk, guests, QStringLiteral("1002")));
        return Xml::childText(replyData(d), "consumeid");
    };
    EXPECT_EQ(named(QStringLiteral("A03"), bill), QStringList{QStringLiteral("none")})
        << "the table's own bill needs no word";

    // Written as if the table were free: each is refused, nothing changes.
    WireRequest guests = WireRequest::custom(QStringLiteral("setdeskpeoples"), QStringLiteral("2"), QStringLiteral("9"), uid);
    guests.setCustom(QStringLiteral("1001"), QStringLiteral("A03"), QString());
    WireRequest print = WireRequest::custom(QStringLiteral("print"), QString(), QString(), uid);
    print.setCustom(QStringLiteral("1001"), QStringLiteral("A03"), QString());
    WireRequest change = WireRequest::typed(800012, uid);
    change.set("waiterid", QStringLiteral("1001"));
    change.set("deskid", QStringLiteral("A03"));
    change.set("tardeskid", QStringLiteral("A04"));
    const struct {
        const char* name;
        QByteArray request;
    } asFree[] = {
        {"order",
         addDishRequest(uid, QStringLiteral("A03"), QString(), QStringLiteral("1001"), {OrderLine("700", "103")}).bytes()},
        {"return", delDishRequest(uid, QStringLiteral("A03"), QString(), QStringLiteral("1001"), {}).bytes()},
        {"guests", guests.bytes()},
        {"print", print.bytes()},
        {"table change", change.bytes()},
    };
    for (const auto& k : asFree) {
        SCOPED_TRACE(k.name);
        const QByteArray reply = mine->exchange(k.request);
        EXPECT_TRUE(WireClient::describe(reply).contains(QStringLiteral("本机看到的是空台"))) << reply.constData();
    }
    EXPECT_EQ(dbValue(db(), QStringLiteral("SELECT guests || desk_id FROM bill WHERE id = %1").arg(bill)),
              QStringLiteral("2A03"));

    // The other tablet moves the party: a write naming the bill at its old
    // table says where it is, and so does a read naming it.
    WireRequest move = WireRequest::typed(800012, other);
    move.set("waiterid", QStringLiteral("1002"));
    move.set("deskid", QStringLiteral("A03"));
    move.set("consumeid", bill);
    move.set("tardeskid", QStringLiteral("A04"));
    good(*theirs, move);
    EXPECT_TRUE(refusal(*mine, addDishRequest(uid, QStringLiteral("A03"), bill, QStringLiteral("1001"),
                                              {OrderLine("701", "103")}))
                    .contains(QStringLiteral("现在在桌台")));
    EXPECT_EQ(named(QStringLiteral("A03"), bill), (QStringList{bill, "open", bill, "A04"}));

    // A join of a table read free that another tablet opened meanwhile takes
    // nothing; named as read open, it goes.
    const QString main = openDesk(*mine, QStringLiteral("A07"), 2);
    const QString seated = theirTable(QStringLiteral("A08"), 3);
    WireRequest joinFree = WireRequest::custom(QStringLiteral("deskunion"), QStringLiteral("A08"), main, uid);
    joinFree.setCustom(QStringLiteral("1001"), QString(), QStringLiteral("2"));
    EXPECT_TRUE(refusal(*mine, joinFree).contains(QStringLiteral("本机看到的是空台")));
    EXPECT_EQ(dbValue(db(), QStringLiteral("SELECT guests FROM bill WHERE id = %1").arg(main)), QStringLiteral("2"));
    EXPECT_EQ(dbValue(db(), QStringLiteral("SELECT status FROM bill WHERE id = %1").arg(seated)), QStringLiteral("open"));
    WireRequest join = WireRequest::custom(QStringLiteral("deskunion"), QStringLiteral("A08"), main, uid);
    join.setCustom(QStringLiteral("1001"), seated, QString());
    good(*mine, join);
    EXPECT_EQ(named(QStringLiteral("A08"), seated), (QStringList{seated, "open", main, "A08"})) << "it is this table's";

    // Cleared: the named bill is closed.
    WireRequest clear = WireRequest::typed(800013, other);
    clear.set("waiterid", QStringLiteral("1002"));
    clear.set("deskid", QStringLiteral("A04"));
    clear.set("deskstate", QStringLiteral("6"));
    clear.set("consumeid", bill);
    good(*theirs, clear);
    EXPECT_EQ(named(QStringLiteral("A04"), bill), (QStringList{bill, "closed", "", ""}));

    // A reservation import is a repeat only for the tablet that made it, and
    // names the bill read on its table.
    auto importOf = [&](const QString& as, const QString& reservation, const QString& desk, const QString& read) {
        WireRequest r = WireRequest::custom(QStringLiteral("yudopen2"), reservation, desk, as);
        r.setCustom(as == uid ? QStringLiteral("1001") : QStringLiteral("1002"), desk, reservation);
        r.add("param3", read);
        return r;
    };
    const QString arrived =
        Xml::childText(replyData(good(*mine, importOf(uid, QStringLiteral("Y0003"), QStringLiteral("A09"), QString()))),
                       "xiaofid");
    EXPECT_EQ(Xml::childText(replyData(good(*mine, importOf(uid, QStringLiteral("Y0003"), QStringLiteral("A09"), QString()))),
                             "xiaofid"),
              arrived);
    EXPECT_TRUE(refusal(*theirs, importOf(other, QStringLiteral("Y0003"), QStringLiteral("A09"), arrived))
                    .contains(QStringLiteral("已由另一台点菜机导入")));
    const QString party = theirTable(QStringLiteral("A10"), 2);
    EXPECT_TRUE(refusal(*mine, importOf(uid, QStringLiteral("Y0002"), QStringLiteral("A10"), QString()))
                    .contains(QStringLiteral("本机看到的是空台")));
    EXPECT_EQ(dbValue(db(), QStringLiteral("SELECT status FROM reservation WHERE id = 'Y0002'")), QStringLiteral("booked"));
    EXPECT_EQ(dbValue(db(), QStringLiteral("SELECT IFNULL(reservation_id, '') FROM bill WHERE id = %1").arg(party)),
              QString(""));
}

TEST_F(EndToEnd, AMenuRefreshWithoutATableAnswersTheSoldOutListAlone) {
    auto c = tablet(QStringLiteral("ipad-sellout"));
    Xml::Doc reply = good(*c, updateMenuRequest(c->uid(), QString(), QString(), QStringLiteral("1001")));
    const xmlNode* data = replyData(reply);
    QStringList elements;
    for (const xmlNode* n = data ? data->children : nullptr; n; n = n->next)
        if (n->type == XML_ELEMENT_NODE) elements << QString::fromUtf8(reinterpret_cast<const char*>(n->name));
    EXPECT_EQ(elements, (QStringList{"desk", "sellout"}));
    EXPECT_EQ(Xml::childText(data, "desk"), QString(""));
    EXPECT_FALSE(Xml::child(data, "desk")->properties) << "an empty desk carries nothing";
    QStringList soldOut;
    for (const xmlNode* g : Xml::children(Xml::child(data, "sellout"), "gds"))
        if (Xml::attr(g, "qty") == QLatin1String("0")) soldOut << Xml::text(g);
    EXPECT_TRUE(soldOut.contains(QStringLiteral("702")) && soldOut.contains(QStringLiteral("205"))) << qPrintable(soldOut.join(u' '));
}

TEST_F(EndToEnd, ReservationsAreFoundShownOpenedAndImported) {
    auto c = tablet(QStringLiteral("ipad-yud"));
    const QString uid = c->uid();
    Xml::Doc states = good(*c, WireRequest::typed(800004, uid));
    EXPECT_EQ(attrs(deskOf(states, "V01"), {"f2", "f3"}), (QStringList{"5", "Y0001"}));
    EXPECT_EQ(attrs(deskOf(states, "V05"), {"f2", "f3"}), (QStringList{"4", "Y0002"}));
    // Chosen on a tablet, a reserved table names its reservation as its bill.
    Xml::Doc reserved = good(*c, updateMenuRequest(uid, QStringLiteral("V05"), QString(), QStringLiteral("1001")));
    EXPECT_EQ(attrs(Xml::child(replyData(reserved), "desk"), {"state", "bill", "rens"}), (QStringList{"4", "Y0002", "10"}));
    WireRequest byTable = WireRequest::custom(QStringLiteral("yudinfo"), QString(), QStringLiteral("V05"), uid);
    byTable.setCustom(QStringLiteral("1001"), QStringLiteral("V05"), QString());
    EXPECT_EQ(Xml::childText(replyData(good(*c, byTable)), "yud"), QStringLiteral("Y0002"));

    auto search = [&](const QString& text) {
        WireRequest r = WireRequest::custom(QStringLiteral("yudquery"), text, QString(), uid);
        r.setCustom(QStringLiteral("1001"), QString(), QString());
        QStringList out;
        Xml::Doc d = good(*c, r);
        for (xmlNode* y : Xml::children(replyData(d), "yud")) out << Xml::text(y) + u'|' + Xml::attr(y, "grmc");
        return out;
    };
    EXPECT_EQ(search(QStringLiteral("刘")), QStringList{QStringLiteral("Y0001|刘先生")});
    EXPECT_EQ(search(QStringLiteral("1390000")), QStringList{QStringLiteral("Y0002|王女士")});
    EXPECT_EQ(search(QString()).size(), 3);

    // The reserved table's details: guests, tables and the pre-ordered dishes with their set.
    WireRequest info = WireRequest::custom(QStringLiteral("yudinfo"), QStringLiteral("Y0001"), QStringLiteral("V01"), uid);
    info.setCustom(QStringLiteral("1001"), QStringLiteral("V01"), QStringLiteral("Y0001"));
    Xml::Doc d = good(*c, info);
    xmlNode* data = replyData(d);
    EXPECT_EQ(attrs(Xml::child(data, "yud"), {"rens", "grmc", "lxdh"}), (QStringList{"8", QStringLiteral("刘先生"), "13800001111"}));
    EXPECT_EQ(Xml::childText(data, "yud"), QStringLiteral("Y0001"));
    EXPECT_EQ(Xml::childText(data, "bz"), QStringLiteral("靠窗，需要儿童椅"));
    QStringList dishes;
    for (xmlNode* r : Xml::children(Xml::child(data, "caip"), "row"))
        dishes << Xml::text(r) + u'|' + Xml::attr(r, "qty") + u'|' + Xml::attr(r, "Set") + u'|' + Xml::attr(r, "pare") +
                      u'|' + Xml::attr(r, "kw");
    EXPECT_EQ(dishes, (QStringList{"102|1|0||", "801|1|1|1|", "101|1|0|1|", "301|1|0|1|", "701|1|0|1|", "601|2|0|1|",
                                   QStringLiteral("902|2|0||少盐")}));

    // Opening the reserved table puts the pre-ordered dishes on its bill; again, nothing more.
    WireRequest open = WireRequest::custom(QStringLiteral("yudopen"), QStringLiteral("Y0001"), QStringLiteral("V01"), uid);
    open.setCustom(QStringLiteral("1001"), QStringLiteral("V01"), QStringLiteral("Y0001"));
    Xml::Doc opened = good(*c, open);
    const QString bill = Xml::childText(replyData(opened), "xiaofid");
    EXPECT_EQ(Xml::childText(replyData(opened), "deskid"), QStringLiteral("V01"));
    EXPECT_EQ(Xml::childText(replyData(opened), "rens"), QStringLiteral("8"));
    EXPECT_EQ(Xml::childText(replyData(good(*c, open)), "xiaofid"), bill);
    TableRows t = table(*c, QStringLiteral("V01"));
    EXPECT_EQ(t.summary(), (QStringList{"102|1|1|0|0|-", "801|1|1|1|1|-", "101|1|1|0|1|1", "301|1|1|0|1|1",
                                        "701|1|1|0|1|1", "601|2|1|0|1|1", "902|2|0|0|0|-"}));

    // Importing a reservation into a free table opens it without dishes: the tablet sends them.
    WireRequest info2 = WireRequest::custom(QStringLiteral("yudinfo2"), QStringLiteral("Y0003"), QStringLiteral("A06"), uid);
    info2.setCustom(QStringLiteral("1001"), QStringLiteral("A06"), QStringLiteral("Y0003"));
    Xml::Doc d2 = good(*c, info2);
    EXPECT_EQ(Xml::children(Xml::child(replyData(d2), "caip"), "row").size(), 2);
    WireRequest import = WireRequest::custom(QStringLiteral("yudopen2"), QStringLiteral("Y0003"), QStringLiteral("A06"), uid);
    import.setCustom(QStringLiteral("1001"), QStringLiteral("A06"), QStringLiteral("Y0003"));
    Xml::Doc imported = good(*c, import);
    EXPECT_EQ(Xml::childText(replyData(imported), "deskid"), QStringLiteral("A06"));
    EXPECT_EQ(Xml::childText(replyData(imported), "rens"), QStringLiteral("4"));
    EXPECT_TRUE(table(*c, QStringLiteral("A06")).rows.isEmpty());
    EXPECT_EQ(search(QString()), QStringList{QStringLiteral("Y0002|王女士")});
    states = good(*c, WireRequest::typed(800004, uid));
    EXPECT_EQ(Xml::attr(deskOf(states, "A05"), "f2"), QStringLiteral("1")); // no longer reserved
    EXPECT_EQ(Xml::attr(deskOf(states, "A06"), "f2"), QStringLiteral("6"));
}

TEST_F(EndToEnd, ReportPagesArriveUnderThePageKey) {
    WireClient c(port(), QStringLiteral("report-ipad"));
    auto page = [&](const QString& file, const QString& p1, const QString& p2, QByteArray* raw = nullptr) {
        WireRequest r = WireRequest::typed(800015, c.uid());
        r.set("file", file);
        r.set("param1", p1);
        r.set("param2", p2);
        const QByteArray reply = c.exchange(r);
        if (raw) *raw = reply;
        Xml::Doc d = XMLDocument(reply);
        return QString::fromUtf8(
            NSEncDec().Encrypt(NSEncDec::decodeBase64(Xml::childText(replyData(d), "encrypt").toLatin1()), NSEncDec::kPageKey));
    };
    for (const char* report : {"sales", "dishes", "tables", "service"}) {
        const QString html = page(QString::fromLatin1(report), QString(), QString());
        EXPECT_TRUE(html.startsWith(QStringLiteral("<html>"))) << report;
        EXPECT_TRUE(html.contains(QStringLiteral("</table>"))) << report;
    }
    EXPECT_TRUE(page(QStringLiteral("tables"), QString(), QString()).contains(QStringLiteral("在台账单")));
    QByteArray raw;
    EXPECT_TRUE(page(QStringLiteral("sales"), QStringLiteral("2026-01-01"), QStringLiteral("2026-01-31"))
                    .contains(QStringLiteral("2026-01-01 至 2026-01-31")));
    // Refused with the reason: bad dates, a range backwards, unknown reports.
    struct Refused {
        const char* file;
        const char* p1;
        const char* p2;
        const char* reason;
    };
    for (const Refused& r : {Refused{"sales", "yesterday", "", "日期格式应为 YYYY-MM-DD：yesterday"},
                             Refused{"dishes", "2026-01-01", "2026/01/31", "日期格式应为 YYYY-MM-DD：2026/01/31"},
                             Refused{"sales", "2026-02-01", "2026-01-31", "结束日期早于开始日期"},
                             Refused{"nosuchreport", "", "", "nosuchreport"},
                             Refused{"http://127.0.0.1/x", "", "", "http://127.0.0.1/x"}}) {
        SCOPED_TRACE(r.file);
        page(QString::fromUtf8(r.file), QString::fromUtf8(r.p1), QString::fromUtf8(r.p2), &raw);
        EXPECT_TRUE(WireClient::isError(raw));
        EXPECT_TRUE(QString::fromUtf8(raw).contains(QString::fromUtf8(r.reason))) << raw.toStdString();
    }
}

TEST_F(EndToEnd, GoodRepliesNeverSayErrorYetCarryTheText) {
    // Restaurant data that happens to contain the word.
    dbExec(db(), QStringLiteral("INSERT INTO dish (id, quick_code, name, unit, price, category_id, flags) "
                                "VALUES ('E1', 'TE', 'terror burger', '份', '9', '1010', 64); "
                                "INSERT INTO menu_dish VALUES ('1', 'E1'); "
                                "INSERT INTO dish_list VALUES ('Recommend', 'E1', 9);"));
    auto c = tablet(QStringLiteral("ipad-error"));
    QByteArray raw;
    Xml::Doc dishes = c->query(QStringLiteral("caip"), {"cp_id", "cp_name"}, QStringLiteral("1"), &raw);
    EXPECT_FALSE(WireClient::isError(raw));
    bool found = false;
    for (xmlNode* r : c->rows(dishes)) found = found || Xml::attr(r, "f2") == QStringLiteral("terror burger");
    EXPECT_TRUE(found);

    WireRequest list = WireRequest::typed(800002, c->uid());
    list.set("param1", QStringLiteral("Recommend"));
    const QByteArray reply = c->exchange(list);
    EXPECT_FALSE(WireClient::isError(reply));
    EXPECT_TRUE(reply.contains("terror burger") == false);
    Xml::Doc d = XMLDocument(reply);
    EXPECT_EQ(Xml::text(Xml::children(replyData(d), "row").last()), QStringLiteral("terror burger"));

    const QString bill = openDesk(*c, QStringLiteral("T01"));
    OrderLine l("500", "E1");
    l.remark = QStringLiteral("no errors please");
    good(*c, addDishRequest(c->uid(), QStringLiteral("T01"), bill, QStringLiteral("1001"), {l}));
    const QByteArray contents = c->exchange(updateMenuRequest(c->uid(), QStringLiteral("T01"), bill, QStringLiteral("1001")));
    EXPECT_FALSE(WireClient::isError(contents));
    Xml::Doc t = XMLDocument(contents);
    EXPECT_EQ(Xml::attr(Xml::child(replyData(t), "row"), "pf"), QStringLiteral("no errors please"));
}

TEST_F(EndToEnd, ScreenNoticesKeepTheLastOnePerTable) {
    auto gb = QStringEncoder("GB18030");
    ASSERT_TRUE(sendDatagram(port(), "<dishlistdlg:A04:>"));
    ASSERT_TRUE(sendDatagram(port(), gb.encode(QStringLiteral("<goform:A04:首页>"))));
    ASSERT_TRUE(sendDatagram(port(), "<caipdlg:NOSUCH:101>"));
    ASSERT_TRUE(sendDatagram(port(), "garbage"));
    QStringList rows;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (rows != QStringList{QStringLiteral("A04|goform|首页")} && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        rows = dbRows(db(), QStringLiteral("SELECT desk_id, screen, detail FROM screen_notice"), 3);
    }
    EXPECT_EQ(rows, QStringList{QStringLiteral("A04|goform|首页")});
}

TEST_F(EndToEnd, LongConnectionServesManyRequestsUntilDisconnect) {
    WireClient c(port(), QStringLiteral("long-ipad"));
    for (int i = 0; i < 3; ++i) {
        const QByteArray reply = c.exchange(WireRequest::typed(800004, c.uid(), true), true);
        ASSERT_FALSE(reply.isEmpty()) << i;
        EXPECT_FALSE(WireClient::isError(reply));
    }
    // The one unprotected command: nothing comes back and the connection ends.
    const int fd = c.sendRaw(WireRequest::typed(800011, c.uid(), true).bytes());
    ASSERT_GE(fd, 0);
    // A connection left open would stay so for hours: any bound far below
    // that tells a close from a wait, however slow the machine.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(WireClient::readUntilClosed(fd, 90000).isEmpty());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
    ::close(fd);
}

TEST_F(EndToEnd, RefusesChangesFromTabletsWithoutALogin) {
    WireClient c(port(), QStringLiteral("never-logged-in"));
    EXPECT_TRUE(refusal(c, openDeskRequest(c.uid(), QStringLiteral("T03"), 2, QStringLiteral("1001")))
                    .contains(QStringLiteral("登录")));
    EXPECT_TRUE(refusal(c, addDishRequest(c.uid(), QStringLiteral("T03"), QString(), QStringLiteral("1001"),
                                          {OrderLine("1", "601")}))
                    .contains(QStringLiteral("登录")));
    // Another tablet cannot take over an open table by opening it.
    auto a = tablet(QStringLiteral("ipad-one"));
    auto b = tablet(QStringLiteral("ipad-two"));
    const QString bill = openDesk(*a, QStringLiteral("T04"));
    EXPECT_EQ(openDesk(*a, QStringLiteral("T04")), bill); // the same tablet asking again
    EXPECT_TRUE(refusal(*b, openDeskRequest(b->uid(), QStringLiteral("T04"), 2, QStringLiteral("1001")))
                    .contains(QStringLiteral("已开台")));
}

TEST_F(EndToEnd, UnknownUndecipherableAndMalformedRequestsGetAnErrorReply) {
    WireClient c(port(), QStringLiteral("bad-ipad"));
    EXPECT_TRUE(refusal(c, WireRequest::custom(QStringLiteral("selfdestruct"), QString(), QString(), c.uid()))
                    .contains(QStringLiteral("selfdestruct")));
    QByteArray wrongKey = WireRequest::typed(800004, QStringLiteral("one-key")).bytes();
    wrongKey.replace("UID=\"one-key\"", "UID=\"another\"");
    EXPECT_TRUE(WireClient::isError(c.exchange(wrongKey)));
    for (const QByteArray& bad : {QByteArray("<quorvin><data><broken></quorvin>"), QByteArray("hello</quorvin>")}) {
        const int fd = c.sendRaw(bad);
        const QByteArray reply = WireClient::readUntilClosed(fd, 5000); // answered, then closed
        ::close(fd);
        EXPECT_TRUE(WireClient::isError(reply)) << bad.constData();
    }
    // Over 1 MiB without an end: refused and closed, and the server still serves.
    const int fd = c.sendRaw(QByteArray("<?xml version=\"1.0\"?><quorvin><data>") + QByteArray(1100 * 1024, 'x'));
    const QByteArray reply = WireClient::readUntilClosed(fd, 10000);
    ::close(fd);
    EXPECT_TRUE(WireClient::isError(reply));
    EXPECT_FALSE(WireClient::isError(c.exchange(WireRequest::typed(800004, c.uid()))));
}

TEST(EndToEndLimits, RequestsThatNeverFinishAndIdlePeersAreCutOff) {
    ServerProcess server;
    ASSERT_TRUE(server.start({"--no-demo", "--request-timeout", "1", "--idle-timeout", "1"})) << qPrintable(server.log());
    WireClient c(server.port());
    // Bounds between the one-second limits and the defaults (half a minute
    // for a request, a minute for a first byte): met on any machine, missed
    // by a server that ignored its limits.
    auto timed = [](int fd) {
        const auto start = std::chrono::steady_clock::now();
        const QByteArray reply = WireClient::readUntilClosed(fd, 45000);
        ::close(fd);
        return std::make_pair(reply, std::chrono::steady_clock::now() - start);
    };
    // Half a request, then silence: an error reply and the end of the connection.
    auto [partial, t1] = timed(c.sendRaw("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<quorvin UID=\"null\""));
    EXPECT_TRUE(WireClient::isError(partial));
    EXPECT_LT(t1, std::chrono::seconds(20));
    // A connection that never says anything is closed.
    auto [nothing, t2] = timed(c.sendRaw(QByteArray()));
    EXPECT_TRUE(nothing.isEmpty());
    EXPECT_LT(t2, std::chrono::seconds(20));
    // A new database without the demo still answers.
    const QByteArray states = c.exchange(WireRequest::typed(800004));
    EXPECT_FALSE(WireClient::isError(states));
    EXPECT_EQ(server.stop(), 0);
}
