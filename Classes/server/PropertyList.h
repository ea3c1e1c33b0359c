#pragma once
// XML property lists of one dictionary of texts, the form of the download
// version maps ("skins.dat", "media.dat", "caippic.dat": file name in
// capitals -> version as decimal text).

#include <QByteArray>
#include <QMap>
#include <QString>

class PropertyList {
public:
    using Dict = QMap<QString, QString>;

    // The dictionary of a property list; empty for a missing, unreadable or
    // malformed file. Values other than texts and numbers are left out.
    static Dict readDict(const QString& path);
    static Dict parseDict(const QByteArray& bytes);
    // The property list of the dictionary, keys in order, values as <string>.
    static QByteArray dictDocument(const Dict& dict);
    // Written whole (temporary file, then rename); NO when it was not.
    static bool writeDict(const QString& path, const Dict& dict);
};
