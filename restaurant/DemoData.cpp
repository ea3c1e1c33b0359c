/*
 * Fills a database with a complete demo restaurant: staff, menus, dishes, tastes, sets, desks,
 * reservations, reports and the files that go with them. Constant tables at the top hold the bulk
 * of the data as UTF-8 literals, and seed() walks them one after another, turning each row into an
 * INSERT. Rows refer to each other by text id, so dishes, tastes, sets, desks and reservations
 * have to agree across the tables and the literal SQL. Pictures, sounds and movies are generated
 * by DemoArt and DemoSkin while seeding and stored through addFile. Reservation times are counted
 * from the moment of seeding, so they fall on that day and the next.
 */
#include "DemoData.h"

#include "DemoArt.h"
#include "DemoSkin.h"
#include "DishFlags.h"
#include "Password.h"
#include "Store.h"
#include "TextUtil.h"

#include <QDateTime>
#include <QStringList>

namespace DemoData {
namespace {

using DemoArt::Style;

using namespace DishFlags;

// One dish of the demo menu. The rows of kDishes are filled in by position, so a field added or
// moved here has to be moved in every row too.
struct DishDef {
    const char* id;
    const char* quick;
    const char* name;
    const char* english;
    const char* unit;
    // Kept as text because seed() stores it exactly as written; it is parsed only to work out the
    // cost and margin. The rows priced "0" are the ones that also set market.
    const char* price;
    const char* category;
    // DishFlags values joined with |, stored as one integer; 0 means no flag is set, as for
    // steamed rice.
    int flags;
    bool market;
    // Comma-separated ids from kTastes. The position matters: the nth id belongs to the nth entry
    // of methodPrices, so both lists must have the same length.
    const char* methods;
    // One "price;count" pair for each method, comma-separated. For dish 201 the methods
    // "Z01,Z02,Z04" meet "0;0,10;1,8;1": Z01 costs nothing extra and asks for no count, Z02 adds
    // 10 and Z04 adds 8, both with a count.
    const char* methodPrices;
    // Only steers the generated picture; it is not stored with the dish.
    Style style;
    // Used twice: in the dish row and as the text file beside the pictures.
    const char* description;
};

// clang-format off
const DishDef kDishes[] = {
    {"101", "HSR", "红烧肉", "Braised Pork Belly", "份", "48", "1010", Discount, false, "", "", Style::Braised,
     "精选五花肉，冰糖慢炖两小时，色泽红亮，肥而不腻。"},
    {"102", "BJKY", "北京烤鸭", "Roast Duck", "只", "168", "1010", Discount, false, "", "", Style::Braised,
     "果木明炉烤制，皮脆肉嫩，配荷叶饼、葱丝与甜面酱。"},
    {"103", "GBJD", "宫保鸡丁", "Kung Pao Chicken", "份", "38", "1010", Discount, false, "", "", Style::Braised,
     "鸡腿肉丁配花生与干辣椒，糊辣荔枝味。"},
    {"104", "SZY", "水煮鱼", "Sichuan Boiled Fish", "份", "68", "1010", Discount, false, "", "", Style::Fish,
     "鲜活草鱼片，麻辣鲜香。"},
    {"999", "LSC", "临时菜", "Off-menu Dish", "份", "0", "1010", Custom | Discount, true, "", "", Style::Braised,
     "菜单以外的菜品，点菜时输入名称和价格。"},
    {"201", "HSBY", "活石斑鱼", "Live Grouper", "条", "0", "1020", MustMethod | Discount, true, "Z01,Z02,Z04", "0;0,10;1,8;1",
     Style::Fish, "当日到店活鱼，时价，请选择做法。"},
    {"202", "AZLX", "澳洲龙虾", "Australian Lobster", "只", "0", "1020", MustMethod | Discount, true, "Z05,Z04,Z01",
     "20;1,10;1,0;1", Style::Seafood, "澳洲进口龙虾，时价，请选择做法。"},
    {"203", "JWX", "基围虾", "Shrimp", "斤", "88", "1020", VarQty | Decimal | Discount, false, "Z06,Z04", "0;1,5;1",
     Style::Seafood, "按斤称重，点菜时数量为约数，称重后确认。"},
    {"204", "SRSB", "蒜蓉扇贝", "Garlic Scallops", "只", "18", "1020", Discount, false, "", "", Style::Seafood,
     "蒜蓉粉丝蒸扇贝。"},
    {"205", "XLX", "香辣蟹", "Spicy Crab", "份", "128", "1020", Discount, false, "", "", Style::Seafood,
     "青蟹大火爆炒，香辣过瘾。"},
    {"301", "QCSS", "清炒时蔬", "Seasonal Greens", "份", "28", "1030", Discount, false, "Z07,Z08", "0;1,2;1",
     Style::Greens, "当季时令蔬菜，清炒或蒜蓉。"},
    {"302", "GBSJD", "干煸四季豆", "Dry-fried Green Beans", "份", "32", "1030", Discount, false, "", "", Style::Greens,
     "四季豆干煸至起皱，配肉末芽菜。"},
    {"303", "MPDF", "麻婆豆腐", "Mapo Tofu", "份", "26", "1030", Discount, false, "", "", Style::Braised,
     "麻辣烫香酥嫩。"},
    {"304", "DSX", "地三鲜", "Three Earth Treasures", "例", "30", "1030", Discount, false, "", "", Style::Greens,
     "茄子、土豆、青椒，东北家常味。"},
    {"401", "PHG", "拍黄瓜", "Smashed Cucumber", "份", "16", "20", Discount, false, "", "", Style::Cold,
     "蒜香爽脆。"},
    {"402", "KSJ", "口水鸡", "Mouthwatering Chicken", "份", "36", "20", Discount, false, "", "", Style::Cold,
     "红油麻辣，鸡肉嫩滑。"},
    {"403", "LCHS", "老醋花生", "Peanuts in Vinegar", "份", "18", "20", Discount, false, "", "", Style::Cold,
     "陈醋浸花生，酸甜开胃。"},
    {"404", "FQFP", "夫妻肺片", "Beef in Chili Oil", "份", "38", "20", Discount, false, "", "", Style::Cold,
     "牛肉牛杂，红油拌制。"},
    {"501", "NRM", "牛肉面", "Beef Noodles", "碗", "32", "3010", AddOns | Discount, false, "505,506", "0;1,0;1",
     Style::Noodles, "手工拉面，牛骨高汤；可加卤蛋或加牛肉。"},
    {"502", "XLB", "小笼包", "Soup Dumplings", "笼", "28", "3010", Discount, false, "", "", Style::Dumplings,
     "一笼八只，皮薄汤多。"},
    {"503", "SJ", "水饺", "Boiled Dumplings", "份", "26", "3010", Discount, false, "", "", Style::Dumplings,
     "猪肉白菜馅，一份二十只。"},
    {"504", "CYB", "葱油饼", "Scallion Pancake", "张", "12", "3010", Discount, false, "", "", Style::Dumplings,
     "外酥里软，葱香扑鼻。"},
    {"505", "LD", "卤蛋", "Braised Egg", "个", "4", "3010", Discount, false, "", "", Style::Cold, "秘制卤汁卤制。"},
    {"506", "JNR", "加牛肉", "Extra Beef", "份", "12", "3010", Discount, false, "", "", Style::Braised,
     "面条加一份卤牛肉。"},
    {"601", "MF", "米饭", "Steamed Rice", "碗", "3", "3020", 0, false, "", "", Style::Rice, "东北大米。"},
    {"602", "YZCF", "扬州炒饭", "Yangzhou Fried Rice", "份", "28", "3020", Discount, false, "", "", Style::Rice,
     "虾仁、火腿、鸡蛋，粒粒分明。"},
    {"603", "LWBZF", "腊味煲仔饭", "Claypot Rice", "份", "38", "3020", Discount, false, "", "", Style::Rice,
     "广式腊肠腊肉，锅巴香脆。"},
    {"701", "XHSDT", "西红柿蛋汤", "Tomato Egg Soup", "份", "22", "40", Discount, false, "", "", Style::Soup,
     "家常清汤。"},
    {"702", "FTQ", "佛跳墙", "Buddha Jumps Over the Wall", "位", "198", "40", Discount, false, "", "", Style::Soup,
     "鲍鱼、海参、花胶、瑶柱，文火煨制。"},
    {"703", "YMPGT", "玉米排骨汤", "Pork Rib Corn Soup", "份", "42", "40", Discount, false, "", "", Style::Soup,
     "清甜滋润。"},
    {"704", "SLT", "酸辣汤", "Hot and Sour Soup", "份", "24", "40", Discount, false, "", "", Style::Soup,
     "酸辣开胃。"},
    {"801", "SWTC", "商务套餐", "Business Set", "套", "88", "50", Set | Fixed | Discount, false, "", "",
     Style::SetMeal, "红烧肉、清炒时蔬、西红柿蛋汤、米饭两碗。"},
    {"802", "SRZXC", "双人自选餐", "Set for Two", "套", "168", "50", Set | Discount, false, "", "", Style::SetMeal,
     "热菜任选两道，汤品任选一道，配米饭两碗。"},
    {"803", "ETTC", "儿童套餐", "Kids' Set", "套", "38", "50", Set | Fixed | Discount, false, "", "", Style::SetMeal,
     "扬州炒饭、小笼包、鲜榨橙汁。"},
    {"804", "JCTC", "家常套餐", "Home-style Set", "套", "58", "50", Set | Discount, false, "", "", Style::SetMeal,
     "宫保鸡丁、干煸四季豆、米饭一碗；可在套餐明细里增减菜品。"},
    {"901", "KL", "可乐", "Cola", "罐", "8", "6010", 0, false, "", "", Style::Drink, "冰镇。"},
    {"902", "XZCZ", "鲜榨橙汁", "Fresh Orange Juice", "杯", "22", "6010", 0, false, "", "", Style::Drink,
     "现点现榨。"},
    {"903", "LJC", "龙井茶", "Longjing Tea", "壶", "38", "6010", 0, false, "", "", Style::Tea, "明前龙井。"},
    {"904", "KQS", "矿泉水", "Mineral Water", "瓶", "5", "6010", 0, false, "", "", Style::Drink, "常温或冰镇。"},
    {"951", "QDPJ", "青岛啤酒", "Tsingtao Beer", "瓶", "12", "6020", 0, false, "", "", Style::Wine, "冰镇。"},
    {"952", "MT", "飞天茅台", "Moutai", "瓶", "0", "6020", 0, true, "", "", Style::Wine, "时价。"},
    {"953", "HJ", "绍兴黄酒", "Shaoxing Wine", "斤", "58", "6020", Decimal | Discount, false, "", "", Style::Wine,
     "十年陈酿，可温热，按斤计。"},
};

// A top category names itself as its parent, as "10" does, and a subcategory names the top one.
// Dishes hang on subcategories where there are some (1010, 3020) and otherwise directly on the top
// category (20, 40, 50). The row order becomes the sort order.
const char* const kCategories[][4] = { // id, name, parent, description
    {"10", "热菜", "10", "厨师长推荐的招牌热菜、海鲜与时蔬。"},
    {"1010", "招牌菜", "10", "本店招牌，必点之选。"},
    {"1020", "海鲜", "10", "每日到店的鲜活海产。"},
    {"1030", "时蔬", "10", "当季新鲜蔬菜。"},
    {"20", "凉菜", "20", "开胃凉菜。"},
    {"30", "主食", "30", "面点与米饭。"},
    {"3010", "面点", "30", "手工面点。"},
    {"3020", "米饭", "30", "米饭与炒饭。"},
    {"40", "汤羹", "40", "老火靓汤。"},
    {"50", "套餐", "50", "实惠套餐。"},
    {"60", "酒水", "60", "饮品与酒类。"},
    {"6010", "饮品", "60", "茶饮与软饮。"},
    {"6020", "酒类", "60", "啤酒、白酒与黄酒。"},
};

// The lunch menu holds every dish the home screen's skin names (today's
// special 102 and the quick-order buttons 201, 702 and 903 among them): the
// skin is the same whichever menu the tablet shows.
const char* const kLunchMenu[] = {"101", "102", "103", "201", "301", "302", "303", "401", "403", "501", "502",
                                  "503", "504", "505", "506", "601", "602", "701", "702", "704", "801", "802",
                                  "803", "901", "903", "904"};

// The third column decides what a row is. A row whose group equals its own id, such as T1, is the
// heading of that group, and T11 to T14 are its choices. A null group makes the row a cooking
// method, which dishes refer to in their methods field.
const char* const kTastes[][3] = { // id, text, group (null for a cooking method)
    {"T1", "辣度", "T1"}, {"T11", "不辣", "T1"}, {"T12", "微辣", "T1"}, {"T13", "中辣", "T1"}, {"T14", "特辣", "T1"},
    {"T2", "忌口", "T2"}, {"T21", "不要香菜", "T2"}, {"T22", "不要葱", "T2"}, {"T23", "少盐", "T2"},
    {"T24", "少油", "T2"},
    {"Z01", "清蒸", nullptr}, {"Z02", "红烧", nullptr}, {"Z04", "椒盐", nullptr}, {"Z05", "蒜蓉蒸", nullptr},
    {"Z06", "白灼", nullptr}, {"Z07", "清炒", nullptr}, {"Z08", "蒜蓉炒", nullptr},
    // Cooking methods that are dishes of their own: ordered as add-on lines.
    {"505", "卤蛋", nullptr}, {"506", "加牛肉", nullptr},
};

// Each row is one course of a set, and rows of the same set are shown in the order written. With
// kind "0" the components column is a single dish id and the count is its quantity, so 801 brings
// two bowls of 601. With kind "1" it is a list of candidates, each id followed by a comma and the
// entries parted by semicolons: "701,;704,;703,;" with count "1" means one soup out of three.
const char* const kSetGroups[][6] = { // set, components, count, kind, extra, title
    {"801", "101", "1", "0", "", "主菜"}, {"801", "301", "1", "0", "", "时蔬"},
    {"801", "701", "1", "0", "", "例汤"}, {"801", "601", "2", "0", "", "米饭"},
    {"802", "101,;103,;303,;302,;104,;", "2", "1", "", "热菜任选二"},
    {"802", "701,;704,;703,;", "1", "1", "", "汤品任选一"}, {"802", "601,", "2", "1", "", "米饭"},
    {"803", "602", "1", "0", "", "炒饭"}, {"803", "502", "1", "0", "", "点心"}, {"803", "902", "1", "0", "", "饮品"},
    {"804", "103", "1", "0", "", "主菜"}, {"804", "302", "1", "0", "", "素菜"}, {"804", "601", "1", "0", "", "米饭"},
};

// Further portions of a dish, each with a price of its own, beside the unit and price in kDishes:
// duck 102 costs 168 whole and 88 as a half.
const char* const kUnits[][3] = {
    {"102", "半只", "88"}, {"503", "半份", "14"}, {"602", "小份", "18"}, {"901", "大瓶", "18"}, {"902", "扎", "58"},
};

// Id, text and type. The type sorts the texts by use: 01 holds complaints and cancellations, 02
// dishes given for free, 03 messages about the pace of serving.
const char* const kReasons[][3] = {
    {"R01", "客人取消", "01"}, {"R02", "上菜太慢", "01"}, {"R03", "菜品质量问题", "01"},
    {"R11", "老顾客赠送", "02"}, {"R12", "经理招待", "02"}, {"R21", "其他", ""},
    {"3", "催菜", "03"}, {"9", "起菜", "03"}, {"5", "加急", "03"}, {"6", "慢上", "03"},
};

// The last column is clear text only here; seed() passes it through Password::hash and stores the
// result.
const char* const kStaff[][4] = { // id, name, description, password
    {"User", "演示用户", "*测试", ""},
    {"1001", "张敏", "服务员", "1234"},
    {"1002", "李强", "服务员", "1234"},
    {"1003", "王芳", "领班", "1234"},
    {"8001", "陈经理", "经理", "8888"},
};
// clang-format on

void exec(Db& db, const char* sql, const QStringList& values) {
    // Placeholders count from 1 while the list counts from 0, hence i + 1. Values are bound as
    // text, so this suits statements whose parameters are all strings; pass {} when the SQL has no
    // placeholder.
    Stmt s = db.prepare(sql);
    for (int i = 0; i < values.size(); ++i) s.bind(i + 1, values[i]);
    s.run();
}

// Empty data adds no row at all. That matters for the movies: welcomeMovie returns nothing when
// JPEG cannot be written, and the file is then simply absent instead of present with no content.
// Each file starts at version 1.
void addFile(Db& db, const char* kind, const QString& name, const QByteArray& data) {
    if (data.isEmpty()) return;
    Stmt s = db.prepare("INSERT INTO file (kind, name, version, data) VALUES (?, ?, 1, ?)");
    s.bind(1, kind).bind(2, name).bindBlob(3, data).run();
}

} // namespace

// Expects the tables to exist already and to hold none of these rows: the statements are plain
// INSERTs, so a second run would either repeat rows or be refused, depending on the table's keys.
// Rows that others refer to go in first, such as dishes before the lunch menu and desks before the
// reservations.
void seed(Db& db) {
    // Read once, so all dates below rest on the same day even if midnight passes while the
    // pictures are being drawn.
    const QDateTime now = QDateTime::currentDateTime();
    // The portion factors are the tablets' own defaults: a guest who orders
    // before any login prices 中 and 大 as the server will.
    const QStringList settings = {
        "restaurant_name", "悦来酒家", "compid", "1", "showdetailprice", "YES", "scale_mid", "2",
        "scale_large", "3", "send_close", "0", "long_socket", "0",
    };
    // The list alternates key and value, so it must keep an even length or the last i + 1 runs
    // past its end. The compid value is also the number handed to DemoSkin::files below; change
    // the two together.
    for (int i = 0; i < settings.size(); i += 2)
        exec(db, "INSERT INTO setting (key, value) VALUES (?, ?)", {settings[i], settings[i + 1]});

    // One counter serves several tables. It is set back to 0 before each of them and incremented
    // before use, so every table's first row gets 1.
    int sort = 0;
    for (const auto& s : kStaff) {
        Stmt st = db.prepare("INSERT INTO staff (id, name, description, password_hash, sort) VALUES (?, ?, ?, ?, ?)");
        st.args(QString::fromUtf8(s[0]), QString::fromUtf8(s[1]), QString::fromUtf8(s[2]),
                Password::hash(QString::fromUtf8(s[3])), ++sort);
        st.run();
    }

    // Menu 1 receives every dish inside the dish loop; menu 2 receives only the ids in kLunchMenu,
    // once that loop is done.
    exec(db, "INSERT INTO menu (id, name, sort) VALUES ('1', '全日菜单', 1), ('2', '午市菜单', 2)", {});
    sort = 0;
    for (const auto& c : kCategories) {
        Stmt st = db.prepare("INSERT INTO category (id, name, parent_id, sort, description) VALUES (?, ?, ?, ?, ?)");
        st.args(QString::fromUtf8(c[0]), QString::fromUtf8(c[1]), QString::fromUtf8(c[2]), ++sort,
                QString::fromUtf8(c[3]));
        st.run();
        // The description is stored a second time as a text file named after the category, for
        // example 1010C.TXT, with the literal's bytes unchanged.
        addFile(db, "picture", QStringLiteral("%1C.TXT").arg(QString::fromUtf8(c[0])), QByteArray(c[3]));
    }

    sort = 0;
    for (const DishDef& d : kDishes) {
        // The number is needed only for the cost and margin; the price column gets the original
        // text.
        const double price = TextUtil::doubleValue(QString::fromUtf8(d.price));
        Stmt st = db.prepare("INSERT INTO dish (id, code, quick_code, name, unit, price, category_id, market_price, "
                             "multi_method, methods, flags, method_prices, cost, margin, name2, description, sort) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        // The code is the id with a C in front: dish 101 becomes C101.
        st.bind(1, d.id).bind(2, QStringLiteral("C%1").arg(QString::fromUtf8(d.id))).bind(3, d.quick);
        st.bind(4, QString::fromUtf8(d.name)).bind(5, QString::fromUtf8(d.unit)).bind(6, d.price);
        st.bind(7, d.category).bind(8, int(d.market));
        // Dishes whose methods cost extra take one method only; a method
        // text "price;1" asks for a count (an add-on ordered per portion).
        bool extra = false;
        // Only the part before the semicolon counts as a price. Dish 201 yields 0, 10 and 8, so
        // extra becomes true; dish 501 with "0;1,0;1" yields 0 and 0 and stays false. An empty
        // text gives no items, so dishes without methods stay false as well.
        for (const QString& item : QString::fromUtf8(d.methodPrices).split(u',', Qt::SkipEmptyParts))
            extra = extra || TextUtil::doubleValue(item.section(u';', 0, 0)) != 0.0;
        // The column is the opposite of extra: 1 allows several methods together, 0 only one.
        st.bind(9, extra ? 0 : 1).bind(10, d.methods).bind(11, d.flags);
        // Cost is set at 40% of the price, which leaves the margin of 60: a price of 48 gives a
        // cost of 19.2. The two figures belong together, so a change to one calls for the other.
        // Dishes priced 0 get no margin figure, since there is nothing to take a share of.
        st.bind(12, d.methodPrices).bind(13, TextUtil::fmtNum(price * 0.4)).bind(14, price > 0 ? "60" : "");
        st.bind(15, QString::fromUtf8(d.english)).bind(16, QString::fromUtf8(d.description)).bind(17, ++sort);
        st.run();
        exec(db, "INSERT INTO menu_dish (menu_id, dish_id) VALUES ('1', ?)", {QString::fromUtf8(d.id)});

        const QString id = QString::fromUtf8(d.id);
        // The pictures come back in the order of the sizes asked for, so index 0 is the large one
        // and index 1 the thumbnail. Swapping the sizes would swap the files below.
        const QList<QByteArray> pictures =
            DemoArt::dishPictures(id, d.style, {QSize(400, 300), QSize(120, 90)});
        addFile(db, "picture", id + QStringLiteral(".BMP"), pictures[0]);
        // The suffix after the id tells a dish's files apart: 101.BMP, 101T.BMP for the thumbnail
        // and 101M.TXT for the description.
        addFile(db, "picture", id + QStringLiteral("T.BMP"), pictures[1]);
        addFile(db, "picture", id + QStringLiteral("M.TXT"), QByteArray(d.description));
    }
    // A dish movie among the pictures: the detail screen plays it full screen.
    addFile(db, "picture", QStringLiteral("102.MP4"), DemoArt::welcomeMovie(320, 240, 24, 8));
    // Each id here has to be a dish inserted by the loop above.
    for (const char* id : kLunchMenu) exec(db, "INSERT INTO menu_dish (menu_id, dish_id) VALUES ('2', ?)", {id});

    sort = 0;
    for (const auto& t : kTastes) {
        Stmt st = db.prepare("INSERT INTO taste (id, text, is_method, group_id, sort) VALUES (?, ?, ?, ?, ?)");
        // A null group in kTastes is what marks a method, so is_method is 1 exactly when group_id
        // is stored as NULL.
        st.bind(1, t[0]).bind(2, QString::fromUtf8(t[1])).bind(3, t[2] ? 0 : 1);
        if (t[2])
            st.bind(4, t[2]);
        else
            st.bindNull(4);
        st.bind(5, ++sort).run();
    }
    sort = 0;
    for (const auto& g : kSetGroups) {
        Stmt st = db.prepare("INSERT INTO set_group (set_id, components, count, kind, extra, title, sort) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?)");
        // Count and kind go in as text, like the ids; only the sort number is bound as an integer.
        st.args(QString::fromUtf8(g[0]), QString::fromUtf8(g[1]), QString::fromUtf8(g[2]), QString::fromUtf8(g[3]),
                QString::fromUtf8(g[4]), QString::fromUtf8(g[5]), ++sort);
        st.run();
    }
    for (const auto& u : kUnits)
        exec(db, "INSERT INTO dish_unit (dish_id, name, price) VALUES (?, ?, ?)",
             {QString::fromUtf8(u[0]), QString::fromUtf8(u[1]), QString::fromUtf8(u[2])});
    sort = 0;
    for (const auto& r : kReasons) {
        Stmt st = db.prepare("INSERT INTO reason (id, text, type, sort) VALUES (?, ?, ?, ?)");
        st.args(QString::fromUtf8(r[0]), QString::fromUtf8(r[1]), QString::fromUtf8(r[2]), ++sort);
        st.run();
    }

    exec(db, "INSERT INTO room (id, name, sort) VALUES ('1', '大厅', 1), ('2', '包间', 2), ('3', '露台', 3)", {});
    const char* const privateRooms[] = {"牡丹厅", "芙蓉厅", "兰亭", "竹轩", "梅苑", "菊香"};
    const int privateSeats[] = {10, 10, 12, 12, 16, 20};
    sort = 0;
    // Captures sort by reference, so the numbering runs on through the three loops below: A01 to
    // A10 take 1 to 10, V01 to V06 take 11 to 16 and T01 to T04 take 17 to 20.
    auto desk = [&](const QString& id, const QString& name, const char* room, int seats) {
        Stmt st = db.prepare("INSERT INTO desk (id, name, room_id, max_guests, sort) VALUES (?, ?, ?, ?, ?)");
        st.args(id, name, QString::fromUtf8(room), seats, ++sort);
        st.run();
    };
    // Numbers are padded to two digits, giving A01 and not A1; the reservations below refer to
    // desks in this form. Desks 9 and 10 seat six, the others four.
    for (int i = 1; i <= 10; ++i) desk(QStringLiteral("A%1").arg(i, 2, 10, QLatin1Char('0')),
                                       QStringLiteral("A%1").arg(i, 2, 10, QLatin1Char('0')), "1", i > 8 ? 6 : 4);
    // Names and seats are matched by index, so both arrays need six entries, the same number as
    // the loop limit.
    for (int i = 0; i < 6; ++i)
        desk(QStringLiteral("V%1").arg(i + 1, 2, 10, QLatin1Char('0')), QString::fromUtf8(privateRooms[i]), "2",
             privateSeats[i]);
    for (int i = 1; i <= 4; ++i) desk(QStringLiteral("T%1").arg(i, 2, 10, QLatin1Char('0')),
                                      QStringLiteral("T%1").arg(i, 2, 10, QLatin1Char('0')), "3", 4);

    exec(db, "INSERT INTO desk_state (code, name, color) VALUES ('1', '空闲', '#7CB342'), ('4', '预订', '#FFB300'), "
             "('5', '预订已点菜', '#FB8C00'), ('6', '开台', '#E53935')",
         {});
    // The rate is the percentage still to be paid, not the reduction: with D88 a bill of 100 comes
    // to 88.
    exec(db, "INSERT INTO discount (id, name, rate, sort) VALUES ('D95', '九五折', 95, 1), ('D90', '九折', 90, 2), "
             "('D88', '八八折', 88, 3), ('D80', '会员八折', 80, 4)",
         {});
    // A remaining count of 0 marks a dish as sold out, with or without a reason; a positive count
    // is what is left to order. Both cases are covered on purpose by dishes that also appear in
    // the lists below: 702 and 205 are sold out, 102 has 5 left.
    exec(db, "INSERT INTO sellout (dish_id, remaining, reason) VALUES ('702', 0, '今日售罄'), ('205', 0, ''), "
             "('203', 10, ''), ('102', 5, '')",
         {});
    // Sort restarts at 1 within each list, so a dish's place is given by list and sort together.
    exec(db, "INSERT INTO dish_list (list, dish_id, sort) VALUES ('Dailynew', '803', 1), ('Dailynew', '205', 2), "
             "('Dailynew', '302', 3), ('Dailynew', '902', 4), ('Recommend', '102', 1), ('Recommend', '201', 2), "
             "('Recommend', '801', 3), ('Recommend', '702', 4), ('Recommend', '501', 5)",
         {});
    exec(db, "INSERT INTO report (id, title, prompt1, prompt2, sort) VALUES "
             "('sales', '营业汇总', '开始日期 YYYY-MM-DD', '结束日期 YYYY-MM-DD', 1), "
             "('dishes', '菜品销量', '开始日期 YYYY-MM-DD', '结束日期 YYYY-MM-DD', 2), "
             "('tables', '在台账单', '', '', 3), "
             "('service', '服务记录', '开始日期 YYYY-MM-DD', '结束日期 YYYY-MM-DD', 4)",
         {});

    // Reservations: tonight with pre-ordered dishes (a set among them), a
    // company dinner tomorrow over two rooms, and a table for four tonight.
    auto at = [&](int days, const char* time) {
        // Puts an ISO date, a space and the time together, the same layout that booked uses. Days
        // count from the day of seeding: 0 is today, 1 tomorrow.
        return now.date().addDays(days).toString(Qt::ISODate) + QLatin1Char(' ') + QString::fromLatin1(time);
    };
    // Shared by all the reservations: each was booked two days before seeding.
    const QString booked = now.addDays(-2).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    auto reservation = [&](const char* id, const char* company, const char* guest, const char* phone,
                           const QString& dining, int guests, const char* amount, const char* remark) {
        Stmt st = db.prepare("INSERT INTO reservation (id, company, guest, phone, booked_at, dining_at, guests, amount, "
                             "remark) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
        st.args(QString::fromUtf8(id), QString::fromUtf8(company), QString::fromUtf8(guest), QString::fromUtf8(phone),
                booked, dining, guests, QString::fromUtf8(amount), QString::fromUtf8(remark));
        st.run();
    };
    reservation("Y0001", "", "刘先生", "13800001111", at(0, "18:30:00"), 8, "688", "靠窗，需要儿童椅");
    reservation("Y0002", "宏达公司", "王女士", "13900002222", at(1, "12:00:00"), 20, "3000", "公司聚餐");
    reservation("Y0003", "", "赵小姐", "13700003333", at(0, "19:00:00"), 4, "", "");
    // The guests of a reservation's desks add up to the number in its own row: Y0002 has 20
    // guests, 10 in V05 and 10 in V06.
    exec(db, "INSERT INTO reservation_desk (reservation_id, desk_id, guests) VALUES ('Y0001', 'V01', 8), "
             "('Y0002', 'V05', 10), ('Y0002', 'V06', 10), ('Y0003', 'A05', 4)",
         {});
    exec(db, "INSERT INTO reservation_dish (reservation_id, seq, dish_id, qty, tastes, serve_type, is_set, parent_seq) "
             "VALUES ('Y0001', 1, '102', 1, '', 0, 0, NULL), ('Y0001', 2, '801', 1, '', 0, 1, NULL), "
             "('Y0001', 3, '101', 1, '', 0, 0, 2), ('Y0001', 4, '301', 1, '', 0, 0, 2), "
             "('Y0001', 5, '701', 1, '', 0, 0, 2), ('Y0001', 6, '601', 2, '', 0, 0, 2), "
             "('Y0001', 7, '902', 2, 'T23', 1, 0, NULL), "
             "('Y0003', 1, '201', 1, 'Z01', 0, 0, NULL), ('Y0003', 2, '301', 1, 'Z08,T24', 0, 0, NULL)",
         {});

    addFile(db, "skin", QStringLiteral("LOGO.PNG"), DemoArt::logoPng(256));
    addFile(db, "skin", QStringLiteral("WELC.WAV"), DemoArt::chimeWav());
    // The home screen's skin under the restaurant's company number.
    for (const auto& [name, data] : DemoSkin::files(QStringLiteral("1"))) addFile(db, "skin", name, data);
    // 32 frames at 8 per second make a movie of four seconds.
    addFile(db, "media", QStringLiteral("WELCOME.AVI"), DemoArt::welcomeMovie(320, 240, 32, 8));
}

} // namespace DemoData
