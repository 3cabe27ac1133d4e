// Every type of error that can reach the top of a command, worded by the
// command line: its own words (never an error's what()) and its exit status.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <system_error>

#include "cli/Messages.h"
#include "engine/core/CryptoError.h"
#include "engine/core/IoError.h"
#include "engine/core/Progress.h"
#include "tests/support/Raised.h"

namespace kagiroku::cli {
namespace {

TEST(Errors, EveryTypeIsWordedWithItsExitStatus) {
    const struct {
        const char* type;
        std::function<void()> raise;
        const char* words;  // a part of the message
        int status;
    } cases[] = {
        {"Failure",
         [] {
             throw Failure{"our own words", "", ExitDamaged};
         },
         "our own words", ExitDamaged},
        {"Cancelled", [] { throw Cancelled(); }, "interrupted", ExitInterrupted},
        {"IoError", [] { throw IoError(IoAccessDenied, "a.txt", IoOperation::Open); }, "opening a.txt: ", ExitFailure},
        {"CryptoError", [] { throw CryptoError("engine words"); }, "the system's cryptography", ExitFailure},
        {"bad_alloc", [] { throw std::bad_alloc(); }, "out of memory", ExitFailure},
        {"system_error",
         [] { throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again)); },
         "would not start a thread", ExitFailure},
        {"runtime_error", [] { throw std::runtime_error("engine words"); }, "unexpected internal error", ExitFailure},
        {"int", [] { throw 7; }, "unexpected internal error", ExitFailure},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const Failure failure = ExplainError(test::Raised(c.raise));
        EXPECT_NE(failure.message.find(c.words), std::string::npos) << failure.message;
        EXPECT_EQ(failure.message.find("engine words"), std::string::npos) << failure.message;
        EXPECT_EQ(failure.status, c.status);
    }
}

}  // namespace
}  // namespace kagiroku::cli
