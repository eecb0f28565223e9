#include "SingleLineValidator.h"

#include <algorithm>

int SingleLineValidator::foldLineBreaks(QString& text, int position) {
    const auto isBreak = [](QChar c) { return c == u'\r' || c == u'\n'; };
    if (std::none_of(text.cbegin(), text.cend(), isBreak)) return 0;
    QString folded;
    folded.reserve(text.size());
    int removed = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            if (i + 1 < position) ++removed;
            ++i;
        }
        folded += isBreak(text[i]) ? QChar(u' ') : text[i];
    }
    text = folded;
    return removed;
}

QValidator::State SingleLineValidator::validate(QString& input, int& pos) const {
    pos -= foldLineBreaks(input, pos);
    return Acceptable;
}
