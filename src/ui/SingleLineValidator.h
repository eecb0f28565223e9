#pragma once

#include <QValidator>

// Keeps a line box to one line: every line break (CR LF, LF or CR) that a paste, a drop or an
// input method brings in becomes one space. The page file holds one line per line box, so a
// break inside one would shift every later field.
class SingleLineValidator : public QValidator {
    Q_OBJECT
public:
    using QValidator::QValidator;

    // Replaces the line breaks of text; returns how many characters before position were removed.
    static int foldLineBreaks(QString& text, int position);

    State validate(QString& input, int& pos) const override;
};
