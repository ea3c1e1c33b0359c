#pragma once
// The demo restaurant's skin: the home screen's description for portrait
// ("INTERFACE.XML", 768 x 1004) and landscape ("INTERFACE2.XML",
// 1024 x 748) with the same form names, stored as the tablets read them,
// and the pictures the descriptions name (drawn by DemoArt).

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace DemoSkin {

// The description's XML text of one orientation.
QString description(bool landscape, const QString& companyNumber);
// Every skin file by its stored (upper-case) name.
QList<QPair<QString, QByteArray>> files(const QString& companyNumber);

} // namespace DemoSkin
