/*
 * Turns one set of help texts into two layouts. plain() joins each description paragraph with
 * flowing(), breaks it with wrap() and sets the entries in two columns; html() escapes the same
 * texts and leaves line breaking to the box. wrap() gathers the pieces from piecesOf() into words,
 * up to a space or a place that breakBetween() allows, and fills each line with as many words as
 * fit. Widths are terminal columns, not QString sizes.
 */
#include "HelpText.h"

#include <QStringBuilder>

#include <algorithm>

namespace {

// East Asian Wide and Fullwidth (Unicode's EastAsianWidth.txt), which terminals draw in two
// columns.
constexpr struct {
    char32_t first;
    char32_t last;
} kWide[] = {
    {0x1100, 0x115F}, {0x2E80, 0x303E},   {0x3041, 0x33FF},   {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},
    {0xA000, 0xA4CF}, {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},   {0xFE30, 0xFE4F},   {0xFF00, 0xFF60},
    {0xFFE0, 0xFFE6}, {0x1F300, 0x1F64F}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
};

bool wide(char32_t c) {
    return std::any_of(std::begin(kWide), std::end(kWide),
                       [c](const auto& range) { return c >= range.first && c <= range.last; });
}

// A combining mark is drawn over the character before it and adds no column: a Latin letter
// followed by U+0301 counts 1 in all.
int width(char32_t c) {
    if (QChar::category(c) == QChar::Mark_NonSpacing || QChar::category(c) == QChar::Mark_Enclosing)
        return 0;
    return wide(c) ? 2 : 1;
}

// Japanese line breaking: no line starts with these, none ends with the opening ones.
bool noBreakBefore(char32_t c) {
    static const QString closing = QStringLiteral(
        "、。，．・：；？！ー」』）］｝〕〉》】ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ々）)]}."
        ",:;!?%");
    // QChar holds one UTF-16 unit: without the bound, U+1002C would be cut to U+002C and taken for
    // the comma.
    return c < 0x10000 && closing.contains(QChar(char16_t(c)));
}

bool noBreakAfter(char32_t c) {
    static const QString opening = QStringLiteral("「『（［｛〔〈《【(［");
    return c < 0x10000 && opening.contains(QChar(char16_t(c)));
}

// A piece that is never broken: a character, or an unbreakable text.
struct Piece {
    QString text;
    int width;
    char32_t first;
    char32_t last;
    bool space;
};

// At each position the first entry of unbreakable that starts there goes in whole, otherwise a
// single character. Empty entries are passed over, since they would match everywhere and never
// move i on.
std::vector<Piece> piecesOf(const QString& text, const QStringList& unbreakable) {
    std::vector<Piece> pieces;
    for (qsizetype i = 0; i < text.size();) {
        const auto whole =
            std::find_if(unbreakable.begin(), unbreakable.end(), [&](const QString& part) {
                return !part.isEmpty() && QStringView(text).mid(i).startsWith(part);
            });
        if (whole != unbreakable.end()) {
            const QList<uint> ucs = whole->toUcs4();
            pieces.push_back(
                {*whole, HelpText::displayWidth(*whole), ucs.first(), ucs.last(), false});
            i += whole->size();
            continue;
        }
        const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString one = text.mid(i, length);
        const char32_t c = one.toUcs4().value(0);
        pieces.push_back({one, width(c), c, c, c == u' '});
        i += length;
    }
    return pieces;
}

bool breakBetween(const Piece& before, const Piece& after) {
    if (after.space || before.space) return false;  // spaces are breaks of their own
    if (noBreakBefore(after.first) || noBreakAfter(before.last)) return false;
    // Without a space, a break needs a wide character on at least one side: "日本" and "a日" may
    // part, "ab" may not.
    return wide(before.last) || wide(after.first);
}

}  // namespace

int HelpText::displayWidth(QStringView text) {
    int columns = 0;
    for (const char32_t c : text.toUcs4()) columns += width(c);
    return columns;
}

QStringList HelpText::wrap(const QString& text, int columns, const QStringList& unbreakable) {
    QStringList lines;
    for (const QString& given : text.split(u'\n')) {
        // Runs of pieces between two places where the line may break.
        std::vector<Piece> pieces = piecesOf(given, unbreakable);
        QString line;
        int lineWidth = 0;
        QString word;
        int wordWidth = 0;
        bool spaceBefore = false;
        // Moves the gathered word to the line, or to a new one if it does not fit. With 10 columns
        // "hello world" needs 5 + 1 + 5 = 11, so "world" starts the next line and the space is
        // dropped. A word wider than columns goes whole onto an empty line.
        const auto endWord = [&] {
            if (word.isEmpty()) return;
            const int needed = (spaceBefore && !line.isEmpty() ? 1 : 0) + wordWidth;
            if (!line.isEmpty() && lineWidth + needed > columns) {
                lines << line;
                line.clear();
                lineWidth = 0;
            }
            if (spaceBefore && !line.isEmpty()) {
                line += u' ';
                ++lineWidth;
            }
            line += word;
            lineWidth += wordWidth;
            word.clear();
            wordWidth = 0;
            spaceBefore = false;
        };
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            const Piece& piece = pieces[i];
            if (piece.space) {
                endWord();
                // Only a flag is kept, so a run of spaces becomes one, and spaces at either end of
                // a line vanish.
                spaceBefore = true;
                continue;
            }
            if (i > 0 && breakBetween(pieces[i - 1], piece)) endWord();
            word += piece.text;
            wordWidth += piece.width;
        }
        endWord();
        // Added even when empty, so that an empty line in text stays an empty line in the result.
        lines << line;
    }
    return lines;
}

QString HelpText::plain() const {
    QString out = usage % u'\n';
    for (const QString& paragraph : description)
        for (const QString& line : wrap(flowing(paragraph), kColumns - 1, unbreakable))
            out += line % u'\n';
    int namesWidth = 0;
    for (const QList<Entry>* entries : {&options, &arguments})
        for (const Entry& entry : *entries)
            namesWidth = std::max(namesWidth, displayWidth(entry.names));
    // Two spaces before the names and two after the longest, as Qt's help has them.
    const int indent = 2 + namesWidth + 2;
    const auto section = [&](const QString& title, const QList<Entry>& entries) {
        if (entries.isEmpty()) return;
        out += u'\n' % title % u'\n';
        for (const Entry& entry : entries) {
            // If the longest names in both sections take 18 columns, indent is 22 and the texts
            // get 79 - 22 = 57.
            const QStringList lines = wrap(entry.text, kColumns - 1 - indent, unbreakable);
            out += QStringLiteral("  ") % entry.names %
                   QString(indent - 2 - displayWidth(entry.names), u' ') % lines.value(0) % u'\n';
            // A path too long for the column starts further left, whole.
            for (qsizetype i = 1; i < lines.size(); ++i) {
                // A line of 70 columns leaves room for 9 spaces; one of 90 would leave -11 and
                // starts at 0. Lines that fit the column get the full indent.
                const int room = kColumns - 1 - displayWidth(lines.at(i));
                out += QString(std::clamp(room, 0, indent), u' ') % lines.at(i) % u'\n';
            }
        }
    };
    section(optionsTitle, options);
    section(argumentsTitle, arguments);
    return out;
}

QString HelpText::flowing(const QString& paragraph) {
    QString text = paragraph;
    for (qsizetype i = text.indexOf(u'\n'); i >= 0; i = text.indexOf(u'\n', i)) {
        // A break at either end of the text becomes a space. After a removal the next character
        // stands at i, so the search goes on from i and misses no second break.
        const bool joined = i > 0 && i + 1 < text.size() && wide(text.at(i - 1).unicode()) &&
                            wide(text.at(i + 1).unicode());
        text.replace(i, 1, joined ? QString() : QStringLiteral(" "));
    }
    return text;
}

// Each text is escaped as it goes in; otherwise a word in angle brackets would be read as a tag.
QString HelpText::html() const {
    // A box flows the text itself.
    QString out = QStringLiteral("<p>%1</p>").arg(usage.toHtmlEscaped());
    for (const QString& paragraph : description)
        out += QStringLiteral("<p>%1</p>").arg(flowing(paragraph).toHtmlEscaped());
    const auto section = [&](const QString& title, const QList<Entry>& entries) {
        if (entries.isEmpty()) return;
        out += QStringLiteral("<p>%1</p><table>").arg(title.toHtmlEscaped());
        for (const Entry& entry : entries)
            out += QStringLiteral(
                       "<tr><td style=\"white-space: nowrap; padding-right: 12px\">%1"
                       "</td><td>%2</td></tr>")
                       .arg(entry.names.toHtmlEscaped(), entry.text.toHtmlEscaped());
        out += QStringLiteral("</table>");
    };
    section(optionsTitle, options);
    section(argumentsTitle, arguments);
    return out;
}
