// The IoError code an action raises, for the suites that test the engine's
// files (header only: the support library itself needs nothing of the engine).
#pragma once

#include <cstdint>

#include "engine/core/IoError.h"

namespace kagiroku::test {

// The IoError code that `action` raises, or 0 when it returns.
template <typename Action>
int32_t IoCodeOf(Action action) {
    try {
        action();
    } catch (const IoError& e) {
        return e.Code();
    }
    return 0;
}

}  // namespace kagiroku::test
