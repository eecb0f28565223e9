#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <optional>

namespace Platform {

// Reads an open file to its end into bytes, but never more than maxBytes + 1 bytes, so a size
// that lied (files under /proc say 0) or a file that grows cannot run away. sizeHint is the size
// the system gave. readSome(data, capacity, got) reads at most capacity bytes, got 0 at the end;
// it returns the system's error, if any. overLimit is set when the file holds more than maxBytes.
template <typename Error, typename ReadSome>
std::optional<Error> readBounded(qint64 sizeHint, qint64 maxBytes, QByteArray& bytes,
                                 bool& overLimit, ReadSome readSome) {
    // One byte more than the size given, to see the end at once.
    bytes.resize(qMin(sizeHint, maxBytes) + 1);
    qint64 total = 0;
    for (;;) {
        if (total == bytes.size()) {
            if (total > maxBytes) {
                overLimit = true;
                bytes.clear();
                return std::nullopt;
            }
            bytes.resize(qMin<qint64>(qMax<qint64>(2 * total, 4096), maxBytes + 1));
        }
        qint64 got = 0;
        if (auto error = readSome(bytes.data() + total, bytes.size() - total, got)) {
            bytes.clear();
            return error;
        }
        if (got == 0) break;
        total += got;
    }
    bytes.truncate(total);
    return std::nullopt;
}

}  // namespace Platform
