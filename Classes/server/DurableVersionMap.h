#pragma once
// A download's version map (file name -> version) that names only files that
// are whole on disk: a name given to it reaches the map file only after a
// flush of the folder's filesystem that holds the file. The new map goes to
// disk in that same flush under a temporary name and takes the map's name
// after it: one flush a round. While files keep arriving, a thread of its
// own does a round each time a few megabytes or a couple of seconds' worth
// have come, so the disk works beside the network and the last flush finds
// little left to do. A checkpoint also
// flushes the map's folder: the map that stopped naming the files about to be
// replaced is durable before any of them is, and the map a finished step
// leaves is the one found after a crash.

#include "FileBatch.h"
#include "PropertyList.h"

#include <condition_variable>
#include <mutex>
#include <thread>

class DurableVersionMap {
public:
    // How much written data starts a flush in the background, and how long
    // a named file waits for one at most.
    static constexpr qint64 kRoundBytes = 4 * 1024 * 1024;
    static constexpr int kRoundMs = 2000;

    // `versions` is what the map file at `path` says now; `files` writes the
    // files it names.
    DurableVersionMap(FileBatch& files, QString path, PropertyList::Dict versions);
    // Stops the background flushes; what was not written by then is not named.
    ~DurableVersionMap();
    DurableVersionMap(const DurableVersionMap&) = delete;
    DurableVersionMap& operator=(const DurableVersionMap&) = delete;

    // The names and versions given so far (the map file may lag behind).
    PropertyList::Dict versions() const;
    // Names a file written whole through `files`.
    void name(const QString& file, const QString& version);
    // Stops naming a file.
    void remove(const QString& file);
    // Starts flushing in the background; without it only checkpoint() writes.
    void startFlushing();
    // The map file says what versions() says, after a flush of every file
    // it names; false when that could not be made so (also when a background
    // flush failed since the last call).
    bool checkpoint();
    // A background flush or map write failed: later ones would fail the same way.
    bool failed() const;

private:
    void flushLoop();
    bool writeRound(std::unique_lock<std::mutex>& lk, bool flushFolder);
    // Flushes the files written so far and the map `snapshot`, then gives it
    // the map's name (durable with the folder's next flush).
    bool writeMap(const PropertyList::Dict& snapshot);

    FileBatch& m_files;
    const QString m_path;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    PropertyList::Dict m_versions; // given so far
    quint64 m_revision = 0;        // of m_versions, counting every change
    quint64 m_onDisk = 0;          // the revision the map file holds
    bool m_writing = false;        // a round is between its snapshot and its end
    bool m_failed = false;
    bool m_stopping = false;
    std::thread m_flusher;
};
