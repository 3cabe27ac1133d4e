// What only the engine tests need beside the shared test support: hex dumps of
// names and the IoError code an action raises.
#pragma once

#include <cstdint>
#include <string>

#include "engine/IoError.h"
#include "tests/support/TestSupport.h"

namespace kagiroku {
namespace test {

std::string Hex(const std::string& bytes);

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

}  // namespace test
}  // namespace kagiroku
