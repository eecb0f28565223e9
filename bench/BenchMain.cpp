#include "BenchPairs.h"

#ifdef VANTRELIX_BENCH_WIDGETS
#include <QApplication>
#endif

// Benchmarks of widgets need an application object (the run sets the offscreen platform).
int main(int argc, char** argv) {
#ifdef VANTRELIX_BENCH_WIDGETS
    QApplication app(argc, argv);
#endif
    return BenchPairs::run(argc, argv);
}
