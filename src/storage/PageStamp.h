#pragma once

#include <QByteArray>
#include <QtGlobal>

// What a page file was when it was last read or written: enough to tell any change since.
struct PageStamp {
    bool exists = false;
    qint64 size = -1;
    qint64 modifiedNs = 0;
    quint64 inode = 0;
    quint64 device = 0;
    QByteArray sha256;  // of the file's bytes
    // The bytes themselves, which a store of the same record writes back as they were.
    QByteArray bytes;
    // Read as UTF-8: the first store turns the file into code page 932.
    bool utf8 = false;

    friend bool operator==(const PageStamp&, const PageStamp&) = default;
};
