#pragma once

#include "PageError.h"
#include "PageRecord.h"

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

// The page file format: one value per line in code page 932, CR LF after each, the memo's
// further lines after line 15. A file an editor saved as UTF-8 reads as well. Errors carry only the
// reason; the page store adds page and file.
namespace PageFormat {

enum class Encoding { Cp932, Utf8 };

// The bytes of a page file for the record. Fails, naming the row, when an entry holds a
// character code page 932 cannot hold or a line box entry holds a line break. previous, when
// given, is what the file holds now: where it reads as code page 932 and as the record, it is
// given back byte for byte.
PageResult<QByteArray> writePage(const PageRecord& record, QByteArrayView previous = {});

// The record in a page file's bytes, in code page 932 or UTF-8; encoding, when given, receives
// which. Fails when the file has fewer than 15 lines or is neither, naming the lines, and when a
// line is longer than kMaxLineLength, naming the row.
PageResult<PageRecord> readPage(QByteArrayView bytes, Encoding* encoding = nullptr);

// The first line of a record longer than kMaxLineLength.
struct LongLine {
    int entry = 0;
    int memoLine = 0;  // from 1 in the memo; 0 in a line box
    qsizetype length = 0;
};
std::optional<LongLine> findLongLine(const PageRecord& record);
// Why the record cannot be stored with that line, and what to do.
QString unstorable(const LongLine& line);

// Whether readPage reads bytes as UTF-8 rather than code page 932: after a UTF-8 byte-order
// mark, or when they are well-formed UTF-8 but not code page 932.
bool readsAsUtf8(QByteArrayView bytes);

// The content of a new page file: kBlankPageLineCount empty lines.
QByteArray blankPage();

}  // namespace PageFormat
