#include "LineCase.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr std::array<const char*, 4> kTargetNames{"line", "memo1", "memo", "page"};
constexpr std::array<const char*, 2> kJobNames{"show", "paste"};

template <std::size_t N>
int indexIn(const std::array<const char*, N>& names, const char* name) {
    for (std::size_t i = 0; i < N; ++i)
        if (std::strcmp(names[i], name) == 0) return int(i);
    return -1;
}

// Whole units up to length, so that no surrogate pair or base and mark is cut in two.
void appendUnits(QString& text, const QString& unit, qsizetype length) {
    while (text.size() + unit.size() <= length) text += unit;
}

}  // namespace

QString LineCase::text() const {
    const QString unit = QString::fromUtf16(kKinds[kind].unit);
    QString text;
    text.reserve(length);
    // A line box is shown one line; pasted into, it gets lines, which its validator folds.
    if (target == Target::MemoLine || target == Target::Page ||
        (target == Target::LineBox && job == Job::Show)) {
        appendUnits(text, unit, length);
        return text;
    }
    QString line;
    appendUnits(line, unit, kLineLength);
    line += u'\n';
    appendUnits(text, line, length);
    return text;
}

std::vector<std::string> LineCase::arguments() const {
    return {kJobNames[int(job)], nameOf(target), kKinds[kind].name, std::to_string(length)};
}

std::optional<LineCase> LineCase::fromArguments(int argc, char** argv) {
    if (argc != 4) return {};
    LineCase c;
    const int job = indexIn(kJobNames, argv[0]);
    const int target = indexIn(kTargetNames, argv[1]);
    c.kind = -1;
    for (std::size_t i = 0; i < kKinds.size(); ++i)
        if (std::strcmp(kKinds[i].name, argv[2]) == 0) c.kind = int(i);
    char* end = nullptr;
    c.length = std::strtoll(argv[3], &end, 10);
    if (job < 0 || target < 0 || c.kind < 0 || *end != '\0' || c.length < 0) return {};
    c.job = Job(job);
    c.target = Target(target);
    return c;
}

const char* LineCase::nameOf(Target target) {
    return kTargetNames[int(target)];
}
