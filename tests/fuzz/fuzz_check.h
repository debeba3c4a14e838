#pragma once

#include <cstdio>
#include <cstdlib>

// A broken promise aborts, so that libFuzzer keeps the input; the line tells which.
inline void check(bool ok, int line = __builtin_LINE()) {
    if (!ok) {
        std::fprintf(stderr, "property broken at line %d\n", line);
        std::abort();
    }
}
