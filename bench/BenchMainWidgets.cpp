#include "BenchPairs.h"

#include <QApplication>

// For benchmarks of widgets: they need an application object (the run sets the offscreen
// platform).
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    return BenchPairs::run(argc, argv);
}
