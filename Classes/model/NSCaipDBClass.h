#pragma once
// The menu database: dishes of the current menu with their category tree,
// tastes and cooking methods, users, reasons, set-meal components and extra
// units, read from the master-data files of the data folder (the built-in demo
// menu when there is no category file), and the lists other parts fill: the
// sold-out list, the discount list, the menus and report queries of the menu
// list. It reads the files of the data folder it was built over; one built
// without a folder knows no file. The terminal's state holds the current one
// (NSServer::getCaipDB). Main thread only.

#include "DataFolder.h"
#include "NSATreeClass.h"
#include "NSCaipClass.h"
#include "NSCplbTreeClass.h"
#include "NSKouwClass.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <string>

class NSWebSearchConditionClass;

class NSCaipDBClass {
public:
    // init: every list empty, every table with its root row only; the files
    // are those of `folder`.
    explicit NSCaipDBClass(DataFolder folder = {});
    NSCaipDBClass(const NSCaipDBClass&) = delete; // one database, shared by pointer
    NSCaipDBClass& operator=(const NSCaipDBClass&) = delete;

    // Tables are shared so a dialog that pages through one keeps it alive
    // even when the database is rebuilt meanwhile.
    using Table = std::shared_ptr<NSATreeClass>;

    QList<CplbTreePtr> rootCplbTrees;
    QList<std::shared_ptr<NSWebSearchConditionClass>> m_webSearchConditions;
    bool isOneLevel = false;
    Table m_Units;       // code dish id, name unit name, state unit price
    QList<NSKouwClass> m_KwzfArray; // tastes and cooking methods, file order
    Table m_AllUnits;    // distinct unit names of the menu's dishes
    QList<CaipPtr> m_CaipArray;
    Table m_kouws;       // tastes only (taste categories as parents); screens mark copies of it
    Table m_users;       // code user id, name user name, state, m_str1 description
    Table m_SellOut;     // code dish id, name text, state remaining quantity ("0" sold out)
    quint64 m_SellOutAsked = 0; // when m_SellOut was asked for (SoldOutList::ask); 0 never
    Table m_Tuidyy;      // reasons: code id, name text, state type
    Table m_Bom;         // set-meal components, one row per record (see loadDBBom)
    Table m_rebate;      // discount templates
    QStringList m_AllCaip; // "id,name" per menu of the menu list
    QString selectCaipuID; // current menu id; null while none is known
    bool hasKouwC = false;
    // The group caption (f6) of each m_Bom row, row 0 the root's "": a row
    // whose record has no caption has "" here, so captions stay on their own rows.
    QStringList m_BomTitles;

    // ---- Loading ----
    bool loadDB();
    bool loadNowCaipuID();
    bool saveNowCaipuID();
    bool loadDBCplb(QString caipuID);
    bool loadDBCaip(QString caipuID);
    bool loadDBKwzf();
    bool loadDBUsers();
    bool loadDBTuidyy();
    bool loadDBBom();
    void loadDefalutCaip();

    // ---- Lookups ----
    // Appends every dish whose quick code, else name, else id contains the
    // upper-cased text (compared as stored); answers the list's size afterwards.
    int GetCaipArrayBySQCode(const QString& text, QList<CaipPtr>& list) const;
    CaipPtr GetCaipFromID(const QString& id) const;
    // The dish of the current menu, else of the first menu of the list that
    // has it (a line ordered before the menu was switched): the restaurant's
    // dishes, for completing lines read back from the server.
    CaipPtr GetCaipFromAnyMenu(const QString& id) const;
    CaipPtr GetCaipFromName(const QString& name) const;
    bool IsCaipSellOut(const QString& id) const;
    QString GetUserIDFromUserName(const QString& name) const;
    QString GetUserNameFromUserID(const QString& id) const;
    bool FindKouwid(const QString& id) const;
    QString GetKouwIDByName(const QString& name) const;
    QString GetKouwNameByID(const QString& id) const;

    // The group caption of m_Bom row `row`; "" when its record had none.
    QString bomTitle(int row) const { return row >= 0 && row < m_BomTitles.size() ? m_BomTitles[row] : QString(""); }
    // A row of the set-meal table by what its columns hold: the set's dish
    // id (m_str1), its component field (m_str2: one dish, or a group of
    // "id,...;" to choose from) and the number of them for one set (m_name).
    struct BomRow {
        QString set, components, number;
    };
    int bomRows() const;
    BomRow bomRow(int row) const;

    // The data file of a menu: "<data>/<prefix><id>.dat", or an empty path for
    // an id that cannot be part of a file name (a menu without files).
    QString menuFilePath(const QString& prefix, const QString& caipuID) const;
    const DataFolder& folder() const { return m_folder; }

private:
    QString firstListedMenuId() const;
    // A file of the data folder; no path at all while the folder is unknown.
    QString dataFile(const QString& name) const { return m_folder.file(name); }
    void addUnit(const QString& unit);

    // The quick codes, names and ids of m_CaipArray in one text, so that a
    // search keystroke is one sequential scan instead of a walk through
    // 60,000 separate strings. Made again whenever the dish list is not the one
    // it was made from; dish records are not changed once loaded.
    struct SearchText {
        QList<CaipPtr> dishes; // shares the list it was made from and keeps its records
        std::u16string text;   // per dish: quick code, NUL, name, NUL, id, NUL
        QList<qsizetype> ends; // per dish: the offset just after its last NUL
    };
    const SearchText& searchText() const;

    DataFolder m_folder;
    NSCplbTreeClass::Cursor m_cplbCursor;
    mutable std::unique_ptr<SearchText> m_search;
    // Every listed menu's dishes by id, read at the first lookup that needs them.
    mutable std::unique_ptr<QHash<QString, CaipPtr>> m_listedDishes;
};
