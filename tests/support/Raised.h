// An error of a test's choosing, raised and caught as a front end catches it:
// the tests of every error type's words throw each one through this.
#pragma once

#include <exception>
#include <functional>

namespace kagiroku::test {

// What raise() threw, or null when it returned.
inline std::exception_ptr Raised(const std::function<void()>& raise) {
    try {
        raise();
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

}  // namespace kagiroku::test
