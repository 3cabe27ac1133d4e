// What a compress-first container holds, for the app tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "app/RunSteps.h"
#include "tests/support/TestSupport.h"

namespace kagiroku::test {

// Restores container into folder (made here), extracts the archive there and
// returns the bytes of the member name; "" when that fails.
inline std::string Extracted(const std::string& container, const std::string& password, const std::string& folder,
                             const std::string& name) {
    DecryptOptions restoring;
    restoring.extract = true;
    restoring.folder = folder;
    EXPECT_TRUE(MakeFolder(folder));
    const Outcome restored = RunDecryption(container, password, restoring, nullptr);
    EXPECT_EQ(restored.status, Status::Success);
    EXPECT_EQ(restored.extract, ExtractStatus::Extracted);
    if (restored.extract != ExtractStatus::Extracted) return "";
    return ReadFile(folder + "/" + name);
}

}  // namespace kagiroku::test
