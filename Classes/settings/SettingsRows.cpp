/*
 * Maps table positions to rows and cuts menu entries into segments. Hiding works by count alone:
 * rowAt ignores who is looking, so a row that may be hidden has to stand at the end of its
 * section.
 */
#include "SettingsRows.h"

int SettingsRows::rowCount(int section, const Access& a) {
    // With a skin and no administrator the sections have 0, 3 and 1 rows, which leaves out Wipe
    // and keeps ClearOrders.
    const bool connection = !a.skin || a.admin;
    switch (section) {
    case 0: return connection ? 5 : 0;
    case 1: return connection ? 4 : 3;
    case 2: return a.admin && a.ordering ? 4 : 1;
    default: return 0;
    }
}

SettingsRows::Row SettingsRows::rowAt(const IndexPath& path) {
    static constexpr Row rows[kSections][5] = {
        {Row::PrimaryAddress, Row::SecondaryAddress, Row::ReplyTimeout, Row::Rotation, Row::TitleTotal},
        {Row::Sync, Row::Menu, Row::Update, Row::Wipe, Row::None},
        {Row::ClearOrders, Row::PresetUser, Row::PresetDesk, Row::ChooseDesk, Row::None},
    };
    if (path.section < 0 || path.section >= kSections || path.row < 0 || path.row >= 5) return Row::None;
    return rows[path.section][path.row];
}

bool SettingsRows::isAction(Row row) {
    return row == Row::Sync || row == Row::Update || row == Row::Wipe || row == Row::ClearOrders ||
           row == Row::ChooseDesk;
}

SettingsRows::MenuSegments SettingsRows::menuSegments(const QStringList& menus, const QString& currentId) {
    MenuSegments out;
    for (int i = 0; i < menus.size(); ++i) {
        // "3,Lunch" gives id "3" and title "Lunch"; an entry without a comma gets an empty title
        // but still takes a segment, so indexes match menuIdAt.
        const QStringList fields = menus[i].split(QLatin1Char(','));
        out.titles << fields.value(1);
        if (!currentId.isNull() && fields.value(0) == currentId) out.selected = i;
    }
    if (out.titles.isEmpty()) out.selected = -1;
    return out;
}

QString SettingsRows::menuIdAt(const QStringList& menus, int index) {
    if (index < 0 || index >= menus.size()) return {};
    return menus[index].split(QLatin1Char(',')).value(0);
}
