#pragma once
// Where the master-data files lie and how they are read: the data folder,
// the key the server's files are protected under (the terminal identifier)
// and the text encoding of the plain ones ("now.dat"). The menu database is
// built over one; the terminal's state says which (NSServer::dataFolder).

#include <QByteArray>
#include <QString>
#include <QStringConverter>

struct DataFolder {
    QString path; // empty while the folder is unknown: no file at all
    QByteArray key;
    QStringConverter::Encoding enc = QStringConverter::Utf8;

    // A file of the folder; no path at all while the folder is unknown.
    QString file(const QString& name) const { return path.isEmpty() ? QString() : path + u'/' + name; }
};
