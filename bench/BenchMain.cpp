#include "BenchPairs.h"

int main(int argc, char** argv) {
    return BenchPairs::run(argc, argv);
}
