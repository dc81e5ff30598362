#pragma once

// Fatal check of an internal invariant: prints the condition, the function and the source unit, then stops.
// The user interface never reaches one; a failure is a programming error.
[[noreturn]] void PlenaraAssertFail(const char* condition, const char* function, const char* file, int line);

#define PLENARA_ASSERT(cond)                                                                                           \
    do {                                                                                                               \
        if (!(cond))                                                                                                   \
            PlenaraAssertFail(#cond, __func__, __FILE__, __LINE__);                                                    \
    } while (false)
