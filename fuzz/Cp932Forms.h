#pragma once

#include "PageRecord.h"

#include <utility>

// The seven JIS characters that are stored at their code page 932 codes read back in code page
// 932's form; only text read from UTF-8 holds the other one.
inline PageRecord inCp932Form(PageRecord record) {
    constexpr std::pair<char16_t, char16_t> kForms[] = {
        {0x00A2, 0xFFE0}, {0x00A3, 0xFFE1}, {0x00AC, 0xFFE2}, {0x2014, 0x2015},
        {0x2016, 0x2225}, {0x2212, 0xFF0D}, {0x301C, 0xFF5E},
    };
    for (QString& entry : record.entries)
        for (const auto& [other, cp932] : kForms) entry.replace(QChar(other), QChar(cp932));
    return record;
}
