#pragma once
// Files of one folder written whole (a file without a name, named once
// complete; one taking the place of an old file goes through a temporary name
// and a rename) without a flush each, and made durable together by one flush
// of their filesystem: whatever names them (a version map) is written only
// after sync().
// write() may run on several threads at once, and beside sync().

#include <QByteArray>
#include <QString>

#include <atomic>

class FileBatch {
public:
    // Ends the temporary name of a file being written; the files' own names
    // come in capitals, so none ends like this.
    static constexpr char kTempSuffix[] = ".part";

    explicit FileBatch(QString folder);

    // Removes the temporary files a stopped batch left in the folder.
    void removeLeftovers() const;
    // The file `name` of the folder, whole: the old file or the new one is
    // found under the name whenever the program stops. False when not written.
    bool write(const QString& name, const QByteArray& bytes);
    // Files, and their bytes, written since the last sync().
    int pending() const { return m_pending.load(); }
    qint64 pendingBytes() const { return m_pendingBytes.load(); }
    // Every file written so far is on disk, and so is the open file `alsoFd`
    // when given (its own flush when no file waits); false when that is not
    // certain.
    bool sync(int alsoFd = -1);

private:
    QString m_folder;
    std::atomic<int> m_pending{0};
    std::atomic<qint64> m_pendingBytes{0};
};
