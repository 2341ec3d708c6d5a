#pragma once

#include <cstdio>
#include <cstdlib>

// A property that does not hold is a finding: print it and abort, so libFuzzer saves the input.
#define FUZZ_ASSERT(condition)                                                                                        \
    do {                                                                                                              \
        if (!(condition)) {                                                                                           \
            std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #condition);                  \
            std::abort();                                                                                             \
        }                                                                                                             \
    } while (false)
