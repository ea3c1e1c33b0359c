#pragma once
// A reader of English looks at a screen: every text shown is in English but
// the restaurant's own words (dish, category, table, waiter and taste names,
// as its data gives them) and the few texts the terminal keeps in simplified
// Chinese whatever the language. Works on any widget tree.

#include "LayoutCheck.h"
#include "NSATreeClass.h"
#include "NSCaipDBClass.h"
#include "NSCplbClass.h"
#include "NSCplbTreeClass.h"
#include "NSDeskClass.h"
#include "NSDishClass.h"
#include "NSLangueManager.h"
#include "NSServer.h"
#include "NSUserClass.h"
#include "NSWebSearchConditionClass.h"
#include "SegmentedControl.h"
#include "WebView.h"

#include <QAbstractButton>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QTextEdit>
#include <algorithm>
#include <gtest/gtest.h>

namespace langcheck {

// Texts the terminal shows in simplified Chinese in every language; "%@",
// "%g", "%i" stand for a value. Everything else it says follows the
// language chosen.
inline const QStringList& fixedTexts() {
    static const QStringList texts = {
        // Prices, quantities and units of a line.
        "时价", "约%g", "%g条/只", "还有%@份", "＋%g", "加价", "例", "中", "大",
        // Alerts and their buttons.
        "提示", "确定", "取消", "否", "是", "请选择", "请选择语言版本", "中文简体", "中文繁体", "英文",
        "该菜品已沽清，请选择其他菜品！", "该菜品已被点选，是否需要再加一份或者减少一份?", "+1份", "-1份",
        "从垃圾箱还原菜品“%@”", "从已删除列表还原菜品“%@”", "套餐子项无法快速删除，请在已点列表操作", "暂缺",
        "临时菜菜名尚未修改，是否确定点选？", "固定套餐无法修改，请重新点选", "固定套餐内的菜无法单独删除",
        "有时价菜未填写价格您确定要下单吗?", "有时价菜未填写价格您确定要打印吗?", "请先选择桌台，然后进行操作",
        "接收的菜品在本地数据库菜品表中不存在，可能是菜品没有同步，请先同步然后选择桌台！",
        // The set meal's summary and its method dialog.
        "做法", "口味", "请选择做法!",
        // Opening the table and printing the bill.
        "修改开台，桌台:[%@]", "开台，桌台:[%@]", "选择服务员",
        "服务员工号:", "人数:", "备注:", "打印账单，选择折扣模板:", "打印对账单", "打印客用单", "取消折扣",
        // The reservation search.
        "订单号:", "就餐类型:", "下单时间:", "就餐时间:", "总价:", "联系人:", "联系电话:", "%@元", "%@人",
        "请选择桌台:", "预定导入<桌台:%@>", "请在表格中选择一行预定信息",
        "请选择一个将要被导入预定信息的桌台",
        // Reports, the terminal's version, the table map's offline entries and its stand-in room.
        "无需输入", "%@版%@", "新建", "离线新建", "%i人 %i菜", "%g元", "一楼宴会区",
        // The new-dish and recommended lists, the demo dishes' description.
        "新菜", "特色菜", "主料:天然龙虾，秘制酱料，鲍鱼汁", "口味:鲜香爽口，不油不腻",
        // The exchange, the downloads and the phone listener.
        "网络连接失败", "接收图片数据异常,请检查网络", "已将桌台信息发送给手机端", "正在更新用户数据...",
        "正在更新菜谱列表...", "正在更新菜品数据...", "正在更新类别数据...", "正在更新房间信息...",
        "正在更新退单原因...", "正在更新桌台数据...", "正在更新桌台状态...", "正在更新套餐列表...",
        "正在更新多单位列表...", "正在更新口味做法...", "正在获取皮肤数据...", "正在获取视频数据...",
        "正在获取图片信息...", "正在更新文件(%i/%i)", "正在更新图片(%i/%i)",
        // Each language named in its own words on the settings' language control.
        "简体中文"};
    return texts;
}

inline const QString& han() {
    static const QString h = QStringLiteral("\\x{3000}-\\x{303f}\\x{3400}-\\x{9fff}\\x{ff00}-\\x{ffef}");
    return h;
}

inline bool hasChinese(const QString& text) {
    static const QRegularExpression any(QStringLiteral("[%1]").arg(han()));
    return any.match(text).hasMatch();
}

// The fixed texts as patterns. A value between two fixed parts stands for
// anything on the line ("从垃圾箱还原菜品“%@”" names a dish); a value at
// either end for anything that is no Chinese (an amount, a count).
inline const QList<QRegularExpression>& fixedPatterns() {
    static const QList<QRegularExpression> patterns = [] {
        QList<QRegularExpression> out;
        static const QRegularExpression place(QStringLiteral("%[@gids]"));
        // The longest first: "中" is a part of "中文简体".
        QStringList texts = fixedTexts();
        std::stable_sort(texts.begin(), texts.end(),
                         [](const QString& a, const QString& b) { return a.size() > b.size(); });
        for (const QString& t : std::as_const(texts)) {
            QString rx;
            qsizetype at = 0;
            for (auto it = place.globalMatch(t); it.hasNext();) {
                const auto m = it.next();
                const bool inside = m.capturedStart() > 0 && m.capturedEnd() < t.size();
                rx += QRegularExpression::escape(t.mid(at, m.capturedStart() - at));
                rx += inside ? QStringLiteral("[^\\n]*?") : QStringLiteral("[^%1]*").arg(han());
                at = m.capturedEnd();
            }
            rx += QRegularExpression::escape(t.mid(at));
            out << QRegularExpression(rx);
        }
        return out;
    }();
    return patterns;
}

inline void addWords(QSet<QString>& out, const QString& text) {
    if (!hasChinese(text)) return;
    out << text;
    // A list of words ("微辣,少油") is read word by word too.
    for (const QString& part :
         text.split(QRegularExpression(QStringLiteral("[,，、;\\s]+")), Qt::SkipEmptyParts))
        if (hasChinese(part)) out << part;
}

inline void addTree(QSet<QString>& out, const NSATreeClass* tree) {
    if (!tree) return;
    for (const QStringList* column : {&tree->m_name, &tree->m_state, &tree->m_str1, &tree->m_str2})
        for (const QString& s : *column)
            addWords(out, s);
}

inline void addCategory(QSet<QString>& out, const CplbTreePtr& node) {
    if (!node) return;
    if (node->cplb) addWords(out, node->cplb->m_strCtname);
    for (const CplbTreePtr& sub : node->subCplbTrees)
        addCategory(out, sub);
}

inline void addLine(QSet<QString>& out, const NSDishClass& d) {
    for (const QString& s : {d.m_strCaipName, d.m_strKouw, d.m_strReason, d.m_strRemark, d.m_strUnits,
                             d.m_strUserName, d.m_strWaiterName, d.GetKouwDefine(*NSServer::getMenuLookup())})
        addWords(out, s);
    for (const QStringList* list : {&d.m_KouwArray, &d.m_muNameArray})
        for (const QString& s : *list)
            addWords(out, s);
}

inline void addDesk(QSet<QString>& out, const DeskPtr& desk) {
    if (!desk) return;
    for (const QString& s : {desk->m_kongjmc, desk->m_strDeskName, desk->m_strResName, desk->m_strZTBZ})
        addWords(out, s);
    for (const DishPtr& d : desk->m_DishList)
        if (d) addLine(out, *d);
}

// The restaurant's own words the terminal holds now: its menu, tables,
// staff, reasons, discounts, reports and the current table's lines.
inline QSet<QString> dataTexts() {
    QSet<QString> out;
    if (const auto db = NSServer::getCaipDB()) {
        for (const CaipPtr& c : db->m_CaipArray) {
            if (!c) continue;
            for (const QString& s : {c->m_strName, c->m_strName2, c->m_strName3, c->m_strDanw, c->m_strFenl})
                addWords(out, s);
        }
        for (const CplbTreePtr& t : db->rootCplbTrees)
            addCategory(out, t);
        for (const NSKouwClass& k : db->m_KwzfArray)
            addWords(out, k.m_strKouw);
        for (const auto& table : {db->m_Units, db->m_AllUnits, db->m_kouws, db->m_users, db->m_SellOut,
                                  db->m_Tuidyy, db->m_Bom, db->m_rebate})
            addTree(out, table.get());
        for (const QString& menu : db->m_AllCaip)
            addWords(out, menu.section(u',', 1));
        for (const QString& s : db->m_BomTitles)
            addWords(out, s);
        for (const auto& w : db->m_webSearchConditions)
            if (w)
                for (const QString& s : {w->title, w->p1, w->p2})
                    addWords(out, s);
    }
    // The dish and category descriptions downloaded with the pictures.
    for (QDirIterator it(NSServer::getCaippicPath(), {QStringLiteral("*.TXT")}, QDir::Files,
                         QDirIterator::Subdirectories);
         it.hasNext();) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly)) addWords(out, QString::fromUtf8(f.readAll()).trimmed());
    }
    addTree(out, NSServer::getDesks().get());
    addDesk(out, NSServer::getNowDesk());
    if (const auto outDesks = NSServer::getOutDesk())
        for (const DeskPtr& d : *outDesks)
            addDesk(out, d);
    if (const auto user = NSServer::getNowUser()) addWords(out, user->m_strUserName);
    return out;
}

// The whole text a view shows, or "" for a view that shows none of its own.
inline QString shownText(const QWidget* w) {
    // A web page is the restaurant's own.
    for (const QWidget* v = w; v; v = v->parentWidget())
        if (qobject_cast<const WebView*>(v)) return {};
    if (const auto* c = qobject_cast<const SegmentedControl*>(w)) return c->titles().join(u'\n');
    if (const auto* l = qobject_cast<const QLabel*>(w)) return l->text();
    if (const auto* b = qobject_cast<const QAbstractButton*>(w))
        return b->text().isEmpty() ? b->property("title").toString() : b->text();
    if (const auto* e = qobject_cast<const QLineEdit*>(w)) return e->text() + u'\n' + e->placeholderText();
    if (const auto* p = qobject_cast<const QPlainTextEdit*>(w)) return p->toPlainText();
    if (const auto* t = qobject_cast<const QTextEdit*>(w)) return t->toPlainText();
    if (const auto* fitted = dynamic_cast<const TextFit::Shown*>(w)) {
        QStringList lines;
        for (const TextFit::Fitted& f : fitted->shownTexts()) {
            QString text;
            for (const TextFit::Line& l : f.lines)
                text += l.text;
            // A text cut short ends in a part of a word.
            if (f.cut && text.endsWith(QChar(0x2026))) text.chop(1);
            lines << text;
        }
        return lines.join(u'\n');
    }
    return {};
}

// Whether every Chinese of `text` is a word of `data` or a fixed text. A
// fixed text may name data and data may quote a fixed text (a dish's
// description saying 时价), so both are taken out in either order.
inline bool explained(const QString& text, const QStringList& dataLongestFirst) {
    const auto withoutData = [&](QString t) {
        for (const QString& d : dataLongestFirst)
            t.replace(d, QStringLiteral("\u0001"));
        return t;
    };
    const auto withoutFixed = [](QString t) {
        for (const QRegularExpression& p : fixedPatterns())
            t.replace(p, QStringLiteral("\u0001"));
        return t;
    };
    return !hasChinese(withoutFixed(withoutData(text))) || !hasChinese(withoutData(withoutFixed(text)));
}

// Every Chinese text shown under `root` that is neither the restaurant's
// own nor kept in Chinese on purpose; `more` adds words of the data the
// screen was given (a reservation, a report).
inline QStringList chineseShown(const QWidget* root, const QStringList& more = {}) {
    QSet<QString> data = dataTexts();
    for (const QString& s : more)
        addWords(data, s);
    QStringList longestFirst(data.cbegin(), data.cend());
    std::sort(longestFirst.begin(), longestFirst.end(),
              [](const QString& a, const QString& b) { return a.size() > b.size(); });
    QList<const QWidget*> views{root};
    for (const QWidget* w : root->findChildren<QWidget*>())
        views << w;
    QStringList found;
    for (const QWidget* w : views) {
        if (!layoutcheck::shown(w, root) || layoutcheck::clipOf(w, root).all.isEmpty()) continue;
        const QString text = shownText(w);
        if (!hasChinese(text)) continue;
        if (!explained(text, longestFirst))
            found << QStringLiteral("%1 \"%2\"")
                         .arg(layoutcheck::nameOf(w), QString(text).replace(u'\n', u' '));
    }
    found.removeDuplicates();
    return found;
}

// Fails the test with every Chinese text of `view` an English reader should not meet.
inline void expectEnglish(const QWidget* view, const QString& what, const QStringList& more = {}) {
    ASSERT_TRUE(view) << qPrintable(what);
    const QStringList found = chineseShown(view, more);
    EXPECT_TRUE(found.isEmpty()) << qPrintable(what) << ": Chinese in English:\n  "
                                 << qPrintable(found.join(QStringLiteral("\n  ")));
}

// The layout check, and in English this one too.
inline void expectTidy(const QWidget* view, const QString& what, const QStringList& more = {}) {
    layoutcheck::expectTidy(view, what);
    if (NSServer::getLangueManager()->nowLanguage() == QLatin1String("ENGLISH.TXT"))
        expectEnglish(view, what, more);
}

} // namespace langcheck
