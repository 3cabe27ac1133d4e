// What only the engine tests need beside the shared test support: hex dumps of
// names.
#pragma once

#include <string>

#include "tests/support/IoCode.h"
#include "tests/support/TestSupport.h"

namespace kagiroku {
namespace test {

std::string Hex(const std::string& bytes);

}  // namespace test
}  // namespace kagiroku
