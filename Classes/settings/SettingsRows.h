#pragma once
// What the settings table lists: which rows a person sees (by skin, role and
// whether this tablet takes orders), what each row is, and the menu choice's
// segments. Plain data, tested without a window.

#include "IndexPath.h"

#include <QString>
#include <QStringList>

class SettingsRows {
public:
    enum class Row {
        None,
        PrimaryAddress,
        SecondaryAddress,
        ReplyTimeout,
        Rotation,
        TitleTotal,
        Sync,
        Menu,
        Update,
        Wipe,
        ClearOrders,
        PresetUser,
        PresetDesk,
        ChooseDesk,
    };

    struct Access {
        bool skin = false;    // the skin description file is there
        bool admin = false;   // the local administrator is logged in
        bool ordering = false; // this tablet takes orders
    };

    static constexpr int kSections = 3;
    static constexpr int kRowHeight = 50;

    static int rowCount(int section, const Access& access);
    // The row at a position, whoever sees it (positions never shift).
    static Row rowAt(const IndexPath& path);
    // Rows a tap acts on: their label is centred and they highlight.
    static bool isAction(Row row);

    struct MenuSegments {
        QStringList titles;
        int selected = 0; // -1 when there is no segment
    };
    // Menu list entries are "id,name"; the last entry whose id is the
    // current one is selected, the first when none is.
    static MenuSegments menuSegments(const QStringList& menus, const QString& currentId);
    // The menu id of the entry at `index`; a null text when there is none.
    static QString menuIdAt(const QStringList& menus, int index);
};
