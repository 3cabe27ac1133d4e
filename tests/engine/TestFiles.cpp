// Hex dumps of names for the engine tests' messages.
#include "TestFiles.h"

namespace kagiroku {
namespace test {

std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        if (!out.empty()) out += ' ';
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

}  // namespace test
}  // namespace kagiroku
