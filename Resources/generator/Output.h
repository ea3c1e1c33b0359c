#pragma once
// Where the generator puts what it makes: files in one flat folder, each
// listed once so the resource file names every one of them.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

class Output {
public:
    explicit Output(QString dir) : m_dir(std::move(dir)) {}

    // Writes the bytes as the file name; false (and an error printed) when the
    // name was used already or the file cannot be written.
    bool add(const QString& name, const QByteArray& bytes);
    // Encodes by the name's extension: png with alpha, jpg at quality 90, bmp
    // as plain 24-bit BMP.
    bool addImage(const QString& name, const QImage& image);

    const QStringList& names() const { return m_names; }
    const QString& dir() const { return m_dir; }
    bool ok() const { return m_ok; }

private:
    QString m_dir;
    QStringList m_names;
    bool m_ok = true;
};

// What each part of the generator makes.
void makeScreenImages(Output& out);
void makeDishPictures(Output& out);
void makeSounds(Output& out);
