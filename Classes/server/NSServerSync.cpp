// The master-data sync: every table of the restaurant's master data into its
// data file, the new-dish and recommended lists, the dish pictures, a new
// menu database built from the new files and today's sold-out list. The
// data files are written whole without a flush each and made durable
// together, while the pictures come, before anything is built from them.

#include "FileBatch.h"
#include "NSATreeClass.h"
#include "NSCaipDBClass.h"
#include "NSServer.h"
#include "NSTcpPacket.h"
#include "ScreenHost.h"
#include "SoldOutRefresh.h"
#include "TextUtil.h"

#include <QStringEncoder>

#include <future>
#include <initializer_list>

namespace {

struct QueryStep {
    const char* progress; // toast before the request; none when null
    const char* table;
    std::initializer_list<const char*> fields;
    const char* file;
};

const QueryStep kUsers{"正在更新用户数据...", "yonghxx", {"yonghxx_yhm", "yonghxx_qm", "yonghxx_mm"}, "yonghxx.dat"};
const QueryStep kMenuList{"正在更新菜谱列表...", "caipu", {"caipu_id", "caipu_mingc"}, "caipu.dat"};
const QueryStep kDishes{"正在更新菜品数据...",
                        "caip",
                        {"cp_id", "cp_code", "cp_qcode", "cp_name", "cp_size", "cp_unit", "cp_price", "cp_cate",
                         "cp_var", "cp_mzuof", "cp_azuof"},
                        "caip.dat"};
const QueryStep kCategories{"正在更新类别数据...", "stCategory", {"uid", "ctname", "ctparentid", "ctorder"},
                            "stCategory.dat"};
const QueryStep kAfterMenus[] = {
    {"正在更新房间信息...", "ssdept", {"uid", "dptName"}, "ssdept.dat"},
    {"正在更新退单原因...", "tuidyy", {"tuidyy_id", "tuidyy_neir"}, "tuidyy.dat"},
    {"正在更新桌台数据...", "zuot", {"zuot_id", "zuot_mingc", "ZUOT_CANTID", "zuot_maxrs"}, "zuot.dat"},
    {"正在更新桌台状态...", "zuotzt", {"zuotzt_id", "zuotzt_mingc", "zuotzt_color"}, "zuotzt.dat"},
    {"正在更新套餐列表...", "stBom", {"BmPuid", "BmCuid", "BmQty", "BmType", "BmShl"}, "stBom.dat"},
    {"正在更新多单位列表...", "stUnits", {"*"}, "stUnits.dat"},
    {"正在更新口味做法...", "kouw", {"kouw_id", "kouw_neir", "kouw_bz"}, "kouw.dat"},
};
const char* const kTreeSteps[][2] = {{"Dailynew", "Dailynew.dat"}, {"Recommend", "Recommend.dat"}};

} // namespace

bool NSServer::ayncCaip(const QVariant&) {
    createDir();
    FileBatch files(getDataPath());
    files.removeLeftovers();
    // A sync that stops half-way still leaves what it stored on disk.
    struct SyncWhenStopped {
        FileBatch& files;
        ~SyncWhenStopped() { files.sync(); }
    } syncWhenStopped{files};
    const auto store = [&](const QString& file, const QString& text) {
        QStringEncoder encode(getEnc());
        return files.write(file, encode.encode(text));
    };
    // One query request serves every table of the sync.
    NSTcpPacket query(NSTcpPacket::kQuery);

    const auto fetch = [&](const QueryStep& step, const QString& file, const QString& menuId = QString()) {
        if (step.progress) NSServer::showToast(QString::fromUtf8(step.progress));
        query.reset();
        bool filled = query.setTableName(QString::fromLatin1(step.table));
        for (const char* field : step.fields)
            filled = filled && query.addFieldName(QString::fromLatin1(field));
        if (!menuId.isNull()) filled = filled && query.addParam1Att(menuId);
        return filled && query.sendPacketForRecord() && store(file, query.receiveMessage());
    };

    if (!fetch(kUsers, QString::fromLatin1(kUsers.file))) return false;
    if (!fetch(kMenuList, QString::fromLatin1(kMenuList.file))) return false;
    // The new menu list and the settings it pushes count from here on.
    loadCaipu();

    const auto db = getCaipDB();
    const QStringList menus = db ? db->m_AllCaip : QStringList();
    if (menus.isEmpty()) {
        if (!fetch(kDishes, QString::fromLatin1(kDishes.file))) return false;
        if (!fetch(kCategories, QString::fromLatin1(kCategories.file))) return false;
    } else {
        for (const QString& entry : menus) {
            const QString id = entry.section(QLatin1Char(','), 0, 0);
            // A menu id only ever names files of the data folder.
            if (!TextUtil::isSafeFileName(id)) continue;
            if (!fetch(kDishes, id + QStringLiteral(".dat"), id)) return false;
            if (!fetch(kCategories, QStringLiteral("stc") + id + QStringLiteral(".dat"), id)) return false;
        }
    }
    for (const QueryStep& step : kAfterMenus)
        if (!fetch(step, QString::fromLatin1(step.file))) return false;

    for (const auto& [name, file] : kTreeSteps) {
        NSTcpPacket tree(NSTcpPacket::kTreeData);
        std::shared_ptr<NSATreeClass> rows = std::make_shared<NSATreeClass>();
        if (!tree.sendPacketForTreeData(QString::fromLatin1(name), rows)) return false;
        if (!store(QString::fromLatin1(file), tree.receiveMessage())) return false;
    }
    // The data files reach the disk while the pictures come, and the menu is
    // built from them while the pictures' last flush runs.
    std::future<bool> dataDurable = std::async(std::launch::async, [&files] { return files.sync(); });
    std::future<bool> pictures = fetchPictures();
    if (!dataDurable.get()) return false;
    // The new files are complete: the screens see them from now on, even
    // when some pictures are still missing.
    loadCaipXml();
    // Today's sold-out dishes come with the data, so the menu marks them from
    // its first opening; without them the list held before stays.
    SoldOutRefresh::now();
    return pictures.get();
}
