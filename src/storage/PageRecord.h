#pragma once

#include <QString>

#include <array>

// Entries of a page, in file order; also the least number of lines a readable page file holds.
inline constexpr int kPageFieldCount = 15;
// Empty lines in the file of a new page.
inline constexpr int kBlankPageLineCount = 18;
// The entry that holds the memo, the only one that may span several lines.
inline constexpr int kMemoEntry = kPageFieldCount;
// The longest line of an entry, in UTF-16 code units (one per character of code page 932): a
// line box's text and each line of the memo. A focused box redraws its whole line at every
// blink of the cursor; at 1,000 that costs about 1 % of a core or less for every kind of text
// measured, 10 % at 10,000 and most of a core from 300,000 (docs/line-limits.md).
inline constexpr int kMaxLineLength = 1000;

// One page in memory: entry 1 to entry 15 in file order (entry 15 is the memo, its lines
// separated by CR LF).
struct PageRecord {
    std::array<QString, kPageFieldCount> entries;

    QString& entry(int k) { return entries.at(static_cast<std::size_t>(k - 1)); }
    const QString& entry(int k) const { return entries.at(static_cast<std::size_t>(k - 1)); }

    friend bool operator==(const PageRecord&, const PageRecord&) = default;
};
