// Where the line boxes and the memo of the real window stop keeping up, to choose the longest
// line and the largest memo the window takes. `line_limits [TABLE...]` runs every case of the
// named tables (all by default), each in a child process (`line_limits --case ...`) with a
// watchdog, and prints them as Markdown tables; bench/measure-line-limits.sh builds it and runs
// it under Xvfb. The platform is QT_QPA_PLATFORM's, offscreen when it is not set;
// LINE_LIMITS_FLASH_MS sets the cursor's flash time (0: a steady cursor), to see what the
// blink costs.
#include "ChildRun.h"
#include "LineCase.h"
#include "WindowRun.h"

#include <QApplication>
#include <QStyleHints>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// Handed to each child run, and printed both in the opening line and in the cell of a stopped
// step, so that what the tables say and what is enforced stay the same number.
constexpr int kWatchdogSeconds = 20;
// 8 GiB. The LL matters: 8 shifted left by 30 does not fit a 32-bit int.
constexpr long long kMemoryLimitBytes = 8LL << 30;

// One table of the output: a row for each kind of text at each length, with job and target the
// same throughout. The name is what the command line selects by.
struct Table {
    const char* name;
    LineCase::Job job;
    LineCase::Target target;
    const char* title;
    // In UTF-16 code units, shortest first: runTable gives up on a kind at its first stopped
    // length and takes all later entries to be longer.
    std::vector<qsizetype> lengths;
};

// Must stay above kTables, which copies it while being initialised; within one source file such
// objects are built from top to bottom.
const std::vector<qsizetype> kLineLengths{1'000,   2'000,   5'000,     10'000,   30'000,
                                          100'000, 300'000, 1'000'000, 2'000'000};

// Tables run and print in this order, whatever order the command line names them in.
const std::vector<Table> kTables{
    {"show-line", LineCase::Job::Show, LineCase::Target::LineBox, "A line box given one line",
     kLineLengths},
    {"show-page",
     LineCase::Job::Show,
     LineCase::Target::Page,
     "All 14 line boxes given the same line (focused and typed into: the first)",
     {1'000, 2'000, 5'000, 10'000, 30'000, 100'000}},
    {"show-memo1", LineCase::Job::Show, LineCase::Target::MemoLine, "The memo given one line",
     kLineLengths},
    {"show-memo",
     LineCase::Job::Show,
     LineCase::Target::MemoLines,
     "The memo given lines of 80 characters",
     {10'000, 100'000, 500'000, 2'000'000, 5'000'000}},
    {"paste-line",
     LineCase::Job::Paste,
     LineCase::Target::LineBox,
     "Lines of 80 characters pasted into an empty line box (its validator folds the breaks)",
     {10'000, 100'000, 1'000'000, 2'000'000, 20'000'000}},
    {"paste-memo",
     LineCase::Job::Paste,
     LineCase::Target::MemoLines,
     "Lines of 80 characters pasted into the empty memo",
     {100'000, 1'000'000, 2'000'000, 5'000'000, 20'000'000}},
};

std::string lengthText(qsizetype length) {
    char text[32];
    if (length == 0) return "0";
    if (length >= 1'000'000)
        std::snprintf(text, sizeof text, "%g M", double(length) / 1e6);
    else
        std::snprintf(text, sizeof text, "%g K", double(length) / 1e3);
    return text;
}

// A step's cell: its figure, ">20 s" for the step the watchdog stopped, "–" for the steps
// after it or after a failure.
class Cells {
public:
    // Only references are kept, so the run and the step list must both outlive this object.
    Cells(const ChildRun& run, const std::vector<std::string>& steps) : run_(run), steps_(steps) {}

    std::string seconds(const std::string& step) const {
        // The check comes before at(), which throws for a missing step. The 0 passed instead is
        // never printed, as cell() looks for the figure again.
        return cell(step, "%.2f", run_.has(step) ? run_.figures.at(step) : 0);
    }
    std::string number(const std::string& step, const char* format) const {
        return cell(step, format, run_.has(step) ? run_.figures.at(step) : 0);
    }

private:
    // A measured figure wins over any marker, so a run stopped late still shows its early steps.
    // With show and focus measured and the watchdog ending idle, the row reads: two figures, ">20
    // s", then "–" for blinks and key.
    std::string cell(const std::string& step, const char* format, double value) const {
        char text[32];
        if (run_.has(step)) {
            std::snprintf(text, sizeof text, format, value);
            return text;
        }
        if (run_.cutOff && step == firstMissing()) {
            std::snprintf(text, sizeof text, ">%d s", kWatchdogSeconds);
            return text;
        }
        return run_.failed && step == firstMissing() ? "failed" : "–";
    }
    // Relies on the list being in the order the steps are carried out, since the first one without
    // a figure is taken as the one that was stopped. When none is missing the result is empty,
    // which equals no step's name.
    std::string firstMissing() const {
        for (const std::string& step : steps_)
            if (!run_.has(step)) return step;
        return {};
    }

    const ChildRun& run_;
    const std::vector<std::string>& steps_;
};

// The columns' steps; the marker of a stopped or failed run goes in the first one missing.
const std::vector<std::string> kShowSteps{"show", "focus", "idle", "blinks", "key"};
const std::vector<std::string> kPasteSteps{"paste"};

// Eight columns for a Show table and four for a Paste one; printRow and printSkipped must write
// the same number of cells.
void printHeader(const Table& table) {
    std::printf("\n### %s (`%s`)\n\n", table.title, table.name);
    if (table.job == LineCase::Job::Show)
        std::printf(
            "| kind | length | show s | focus s | idle CPU %% | blinks | key s | peak MiB |\n"
            "|---|---:|---:|---:|---:|---:|---:|---:|\n");
    else
        std::printf("| kind | length | paste s | peak MiB |\n|---|---:|---:|---:|\n");
}

void printRow(const Table& table, const char* kind, qsizetype length, const ChildRun& run) {
    const std::string size = lengthText(length);
    // Whole MiB, rounded down: 1'535 KiB prints as 1.
    const long peak = run.peakKiB / 1024;
    if (table.job == LineCase::Job::Show) {
        const Cells cells(run, kShowSteps);
        std::printf("| %s | %s | %s | %s | %s | %s | %s | %ld |\n", kind, size.c_str(),
                    cells.seconds("show").c_str(), cells.seconds("focus").c_str(),
                    cells.number("idle", "%.1f").c_str(), cells.number("blinks", "%.0f").c_str(),
                    cells.seconds("key").c_str(), peak);
    } else {
        const Cells cells(run, kPasteSteps);
        std::printf("| %s | %s | %s | %ld |\n", kind, size.c_str(), cells.seconds("paste").c_str(),
                    peak);
    }
    // Output sent to a file or a pipe is buffered in blocks; flushing here makes each row visible
    // as soon as its case ends, in a run that can take long.
    std::fflush(stdout);
}

void printSkipped(const Table& table, const char* kind, qsizetype length) {
    std::printf(table.job == LineCase::Job::Show ? "| %s | %s | not run | | | | | |\n"
                                                 : "| %s | %s | not run | |\n",
                kind, lengthText(length).c_str());
}

// The child is this same program: main sees "--case" and hands the rest to
// LineCase::fromArguments, so arguments() has to produce what that accepts.
ChildRun runCase(const std::string& self, const LineCase& lineCase) {
    std::vector<std::string> arguments{"--case"};
    for (const std::string& argument : lineCase.arguments()) arguments.push_back(argument);
    return ChildRun::run(self, arguments, kWatchdogSeconds, kMemoryLimitBytes);
}

void runTable(const std::string& self, const Table& table) {
    printHeader(table);
    if (table.job == LineCase::Job::Show) {
        // The empty box: what idle costs with nothing in it.
        const LineCase empty{table.job, table.target, 0, 0};
        printRow(table, "(empty)", 0, runCase(self, empty));
    }
    for (int kind = 0; kind < int(LineCase::kKinds.size()); ++kind) {
        const char* const name = LineCase::kKinds[kind].name;
        // Reset for each kind, as one kind being slow at a length says nothing about the next.
        bool tooSlow = false;
        for (const qsizetype length : table.lengths) {
            // Past a length that was cut off, a longer one would be too.
            if (tooSlow) {
                printSkipped(table, name, length);
                continue;
            }
            const ChildRun run = runCase(self, {table.job, table.target, kind, length});
            printRow(table, name, length, run);
            // A failure ends the kind too, not just the watchdog. If 100'000 fails, the rows for
            // 300'000 and up say "not run".
            tooSlow = run.cutOff || run.failed;
        }
    }
}

// The unit as text where it reads as itself, else as its code points.
QString unitText(const QString& unit) {
    // Surrogate pairs become one code each, so the limit of four below counts code points, not
    // UTF-16 units.
    const QList<uint> codes = unit.toUcs4();
    if (codes.size() > 4) return QStringLiteral("`%1`").arg(unit);
    QStringList names;
    // Four hex digits at least, padded with zeros: "x" becomes U+0078, while a code above U+FFFF
    // keeps its five or six digits.
    for (const uint code : codes) names << QStringLiteral("U+%1").arg(code, 4, 16, QChar(u'0'));
    return names.join(u' ').toUpper();
}

void printKinds() {
    std::printf("| kind | repeated unit | what |\n|---|---|---|\n");
    for (const LineCase::Kind& kind : LineCase::kKinds)
        std::printf("| %s | %s | %s |\n", kind.name,
                    qPrintable(unitText(QString::fromUtf16(kind.unit))), kind.about);
}

int usage() {
    std::fprintf(stderr, "usage: line_limits [TABLE...]   TABLE:");
    for (const Table& table : kTables) std::fprintf(stderr, " %s", table.name);
    std::fprintf(stderr,
                 "\n       line_limits --case show|paste line|memo1|memo|page KIND LENGTH\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // Tested before the table names are, as "--case" would otherwise be refused as an unknown
    // table.
    if (argc > 1 && std::strcmp(argv[1], "--case") == 0) {
        const auto lineCase = LineCase::fromArguments(argc - 2, argv + 2);
        if (!lineCase) return usage();
        // Qt is shown the program name alone, so it does not look through the case's arguments. It
        // needs a variable that outlives app, because QApplication keeps a reference to the count.
        int qtArgc = 1;
        QApplication app(qtArgc, argv);
        if (const char* const flash = std::getenv("LINE_LIMITS_FLASH_MS"))
            QGuiApplication::styleHints()->setCursorFlashTime(std::atoi(flash));
        return runInWindow(*lineCase);
    }

    // A set, so a table named twice runs once.
    std::set<std::string> wanted(argv + 1, argv + argc);
    // All names are checked before anything runs, so a misspelt last one does not cost the tables
    // before it.
    for (const std::string& name : wanted) {
        bool known = false;
        for (const Table& table : kTables) known = known || name == table.name;
        if (!known) return usage();
    }
    // Done before the first child starts, and before the value is printed below, where %s must not
    // get a null pointer. A platform already chosen is kept.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const auto start = std::chrono::steady_clock::now();
    const char* const lang = std::getenv("LANG");
    const char* const flash = std::getenv("LINE_LIMITS_FLASH_MS");
    std::printf(
        "Qt %s, platform %s, LANG %s, cursor flash time %s; lengths in UTF-16 code units; "
        "watchdog %d s a step.\n\n",
        qVersion(), std::getenv("QT_QPA_PLATFORM"), lang ? lang : "(not set)",
        flash ? flash : "(the platform's)", kWatchdogSeconds);
    printKinds();
    for (const Table& table : kTables)
        if (wanted.empty() || wanted.count(table.name)) runTable(argv[0], table);
    const auto took =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
    std::printf("\nMeasured in %lld s.\n", static_cast<long long>(took.count()));
    // Also 0 when cases were stopped or failed: those are results, told in their cells.
    return 0;
}
