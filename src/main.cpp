#include "PageStore.h"

#include <cstdio>

int main() {
    const auto failures = PageStore().ensurePageFiles();
    for (const auto& failure : failures)
        std::fprintf(stderr, "%s\n", qPrintable(failure.message()));
    return failures.isEmpty() ? 0 : 1;
}
