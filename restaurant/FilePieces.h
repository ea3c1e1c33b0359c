#pragma once
// The rest of a file that a reply sends after its start, read a piece at a
// time as the client takes it: a client that never reads holds one piece of
// the file, not a copy. While the client keeps up, the reader may hold what
// makes the next piece cheap; pause() lets go of it when the client lags.

#include <QByteArray>

#include <optional>

class FilePieces {
public:
    virtual ~FilePieces() = default;
    // The next piece from `offset` on: "" past the end, nothing when the file
    // cannot be read on (it changed meanwhile), which ends the connection.
    virtual std::optional<QByteArray> read(qint64 offset) = 0;
    // The client lags: give back what reading holds until the next read.
    virtual void pause() = 0;
};
