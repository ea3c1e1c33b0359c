// Draws the terminal's screen images, welcome pictures, demo dish pictures
// and sounds into one folder and writes the Qt resource file that compiles
// them, with the hand-written files of Resources/, into the program.
//
//   resgen <output folder> <Resources folder>

#include "Output.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <QSaveFile>
#include <QSet>
#include <cstdio>

bool Output::add(const QString& name, const QByteArray& bytes) {
    if (m_names.contains(name)) {
        std::fprintf(stderr, "resgen: %s is made twice\n", qPrintable(name));
        return m_ok = false;
    }
    QSaveFile f(m_dir + QStringLiteral("/") + name);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        std::fprintf(stderr, "resgen: cannot write %s\n", qPrintable(name));
        return m_ok = false;
    }
    m_names << name;
    return true;
}

bool Output::addImage(const QString& name, const QImage& image) {
    const QString suffix = QFileInfo(name).suffix().toLower();
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    bool written = false;
    if (suffix == QLatin1String("png")) {
        written = image.convertToFormat(QImage::Format_ARGB32).save(&buf, "PNG");
    } else if (suffix == QLatin1String("jpg")) {
        QImageWriter w(&buf, "JPG");
        w.setQuality(90);
        w.setOptimizedWrite(true);
        written = w.write(image.convertToFormat(QImage::Format_RGB32));
    } else if (suffix == QLatin1String("bmp")) {
        // RGB888 makes the writer choose 24 bits a pixel, which every reader knows.
        written = image.convertToFormat(QImage::Format_RGB888).save(&buf, "BMP");
    }
    if (!written) {
        std::fprintf(stderr, "resgen: cannot encode %s\n", qPrintable(name));
        return m_ok = false;
    }
    return add(name, bytes);
}

namespace {

QString xmlEscaped(const QString& s) { return s.toHtmlEscaped(); }

// The hand-written resources: every file under the Resources folder except
// the generator, the build description and notes, by its own file name.
bool handWritten(const QString& root, QList<QPair<QString, QString>>& files) {
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    bool ok = true;
    while (it.hasNext()) {
        const QString path = it.next();
        const QString rel = QDir(root).relativeFilePath(path);
        const QFileInfo info(path);
        if (rel.startsWith(QLatin1String("generator/")) || info.fileName() == QLatin1String("CMakeLists.txt") ||
            info.suffix() == QLatin1String("md") || info.fileName().startsWith(QLatin1Char('.')))
            continue;
        files.append({info.fileName(), info.absoluteFilePath()});
    }
    std::sort(files.begin(), files.end());
    for (qsizetype i = 1; i < files.size(); ++i) {
        if (files[i].first == files[i - 1].first) {
            std::fprintf(stderr, "resgen: two hand-written files are named %s\n", qPrintable(files[i].first));
            ok = false;
        }
    }
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: resgen <output folder> <Resources folder>\n");
        return 2;
    }
    const QString outDir = QDir(args[1]).absolutePath();
    const QString srcDir = QDir(args[2]).absolutePath();
    if (!QDir().mkpath(outDir)) {
        std::fprintf(stderr, "resgen: cannot make %s\n", qPrintable(outDir));
        return 1;
    }

    Output out(outDir);
    makeScreenImages(out);
    makeDishPictures(out);
    makeSounds(out);

    QList<QPair<QString, QString>> files;
    bool ok = out.ok() && handWritten(srcDir, files);
    for (const auto& f : files) {
        if (out.names().contains(f.first)) {
            std::fprintf(stderr, "resgen: %s is both drawn and hand-written\n", qPrintable(f.first));
            ok = false;
        }
    }
    if (!ok) return 1;
    for (const QString& name : out.names()) files.append({name, outDir + QStringLiteral("/") + name});
    std::sort(files.begin(), files.end());

    // Flat names at the root of the resource tree, as the program asks for them.
    QString qrc = QStringLiteral("<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"/\">\n");
    for (const auto& f : files)
        qrc += QStringLiteral("  <file alias=\"%1\">%2</file>\n").arg(xmlEscaped(f.first), xmlEscaped(f.second));
    qrc += QStringLiteral("</qresource>\n</RCC>\n");
    QSaveFile q(outDir + QStringLiteral("/resources.qrc"));
    if (!q.open(QIODevice::WriteOnly) || q.write(qrc.toUtf8()) < 0 || !q.commit()) {
        std::fprintf(stderr, "resgen: cannot write resources.qrc\n");
        return 1;
    }
    return 0;
}
