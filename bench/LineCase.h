#pragma once

#include <QString>

#include <array>
#include <optional>
#include <string>
#include <vector>

// One case of the line limit measurement: a kind of text of a given length, given to one box of
// the real window. Lengths are in UTF-16 code units, as QLineEdit::maxLength and QString count
// them; for the kinds that code page 932 holds, a unit is one or two bytes of a page file.
struct LineCase {
    // What is measured: the text set into the box as a page load does it (shown), then the box
    // focused and left idle, then one typed character; or the text pasted into the empty box.
    enum class Job { Show, Paste };
    // The line box of row 1, the memo holding one line, the memo holding lines of kLineLength,
    // or every line box of the page holding the same line (focused, idle and typed into: row 1).
    enum class Target { LineBox, MemoLine, MemoLines, Page };

    struct Kind {
        const char* name;
        const char16_t* unit;  // repeated whole to the length
        const char* about;
    };

    static constexpr qsizetype kLineLength = 80;
    // From one script, through the Japanese the users write, to the ones that split the line
    // into one script run (or one font, or one direction) per character.
    static constexpr std::array<Kind, 8> kKinds{{
        {"ascii", u"lorem ipsum dolor sit amet ", "one script: ASCII words"},
        {"prose", u"\u3053\u308c\u306f\u65e5\u672c\u8a9e\u306e\u6587\u3067\u3059\u3002",
         "Japanese prose: kanji, hiragana and a full stop (`これは日本語の文です。`)"},
        {"kana", u"a\uff71", "half-width katakana and Latin alternating (`aｱ`)"},
        {"kanji", u"a\u6f22", "kanji and Latin alternating (`a漢`)"},
        {"tabs", u"a\t", "a tab after every letter"},
        {"combining", u"e\u0301\u304b\u3099",
         "combining marks on Latin and hiragana (`é` and `か゛` as base and mark)"},
        {"rtl", u"a\u05d1a\u0628", "Latin, Hebrew, Latin, Arabic alternating"},
        {"emoji", u"a\U0001F600", "Latin and an emoji alternating (`a😀`)"},
    }};

    Job job = Job::Show;
    Target target = Target::LineBox;
    int kind = 0;
    qsizetype length = 0;

    // The case's text: line breaks are LF, as a clipboard on Linux holds them.
    QString text() const;

    // The case as command-line arguments of a child process, and back.
    std::vector<std::string> arguments() const;
    static std::optional<LineCase> fromArguments(int argc, char** argv);

    static const char* nameOf(Target target);
};
