#pragma once

#include "PageRecord.h"

#include <QString>

// Pages for the benchmarks: short line boxes and a memo of mixed ASCII and kanji lines.
namespace SamplePage {

// A page whose file takes exactly fileBytes bytes (at least a few hundred).
PageRecord ofSize(qsizetype fileBytes);

// The whole file's text: every entry followed by CR LF.
QString fileText(const PageRecord& record);

}  // namespace SamplePage
