#pragma once

#include <QString>

class QMessageBox;

// The text of a message box as it is shown. A path runs on without a space where a line may
// break; a folder thousands of characters deep made a box taller than the screen, its OK button
// out of reach.
namespace BoxText {

// The text with every path longer than kLongestPath characters shortened in its middle ("…"),
// keeping its start and its end, the folder's own name; the rest of the text stays as it is.
inline constexpr qsizetype kLongestPath = 120;
QString withPathsShortened(const QString& text);

// Gives the box the text with its long paths shortened; the whole text is then in the box's
// details, to read or copy.
void setFitted(QMessageBox& box, const QString& text);

}  // namespace BoxText
